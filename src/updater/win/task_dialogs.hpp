// The message-dialog facility on Windows: each question is a task dialog
// (update_task_dialog.hpp) shown on a thread of the facility's own, so
// neither the main thread's event loop nor the caller's thread hosts it.
//
// The Win32 shell registers it when the application asks for the dialog
// facility (desktop::DialogConfig):
//     states.put<desktop::Dialogs>(lv::updater::make_task_dialogs());
#pragma once

#include <memory>

#include "desktop/facilities.hpp"

namespace lv::updater {

std::shared_ptr<desktop::Dialogs> make_task_dialogs();

}  // namespace lv::updater
