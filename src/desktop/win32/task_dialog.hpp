// A message dialog on Windows: a task dialog with no owner, the kind's icon,
// the title as window title, the message as content and two custom buttons,
// the confirm button first and default.
#pragma once

#include <windows.h>

#include <functional>

#include "base/result.hpp"
#include "desktop/facilities.hpp"

namespace lv::desktop::win32 {

inline constexpr int kConfirmButtonId = 1000;
inline constexpr int kCancelButtonId = 1001;

// Blocks until the user answers. True only for the confirm button; the cancel
// button, Esc and the close box answer false. A dialog that could not be shown,
// or that ended without any button, is an error: never the user's "no".
// `on_created` (tests) runs when the dialog window exists.
Result<bool> show_task_dialog(const MessageDialog& dialog, const std::function<void(HWND)>& on_created = {});

}  // namespace lv::desktop::win32
