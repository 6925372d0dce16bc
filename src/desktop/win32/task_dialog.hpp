// The update question on Windows: a task dialog with no owner, the kind's
// icon (information for the update question), the title as window title, the
// message as content and two custom buttons, the confirm button first and
// default.
#pragma once

#include "base/result.hpp"

#include <windows.h>

#include <functional>
#include <string>

#include "desktop/facilities.hpp"

namespace lv::updater {

struct TaskDialogTexts {
  std::string title;
  std::string message;
  std::string confirm;
  std::string cancel;
  desktop::DialogKind kind = desktop::DialogKind::info;
};

inline constexpr int kConfirmButtonId = 1000;
inline constexpr int kCancelButtonId = 1001;

// Blocks until the user answers. True only for the confirm button; the cancel
// button, Esc and the close box answer false. A dialog that could not be shown,
// or that ended without any button, is an error: never the user's "no".
// `on_created` (tests) runs when the dialog window exists.
Result<bool> show_update_task_dialog(const TaskDialogTexts& texts, const std::function<void(HWND)>& on_created = {});

}  // namespace lv::updater
