// GDK's X11 side and Xlib. Xlib defines `Status` as a macro, which would
// rewrite lv::Status: include this before our own headers only through here.
#pragma once

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>
#include <gdk/gdkx.h>

#undef Status
