// The application icon for windows and the tray: the executable's icon group
// 32512 at the size asked, else the shell's default window icon image.
// Internal to src/desktop.
#pragma once

#include <windows.h>

#include <optional>

#include "desktop/image.hpp"

namespace lv::desktop::win32 {

// An icon the caller destroys (DestroyIcon); null when there is neither a
// resource nor a usable image.
HICON load_app_icon(int size, const std::optional<Image>& fallback);

}  // namespace lv::desktop::win32
