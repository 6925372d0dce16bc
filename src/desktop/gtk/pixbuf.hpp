// A shell image as GDK's pixbuf, for window icons and the tray.
#pragma once

#include <gdk-pixbuf/gdk-pixbuf.h>

#include "desktop/image.hpp"

namespace lv::desktop::gtk {

// A new reference the caller releases, or null when the image's size and
// bytes disagree (or it has none).
GdkPixbuf* pixbuf_of(const Image& image);

}  // namespace lv::desktop::gtk
