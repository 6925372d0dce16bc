// The message-dialog facility on Windows: each question is a task dialog
// (task_dialog.hpp) shown on a thread of the facility's own, so neither the
// main thread's event loop nor the caller's thread hosts it.
#include <thread>

#include "desktop/win32/facilities_win32.hpp"
#include "desktop/win32/task_dialog.hpp"

namespace lv::desktop::win32 {
namespace {

class TaskDialogs final : public Dialogs {
 public:
  Result<bool> blocking_show(const MessageDialog& dialog) override {
    Result<bool> answer = make_error("the message dialog gave no answer");
    // The dialog's window and modal loop belong to this thread alone and end
    // with it; the caller only waits for the answer.
    std::thread shower([&] { answer = show_task_dialog(dialog); });
    shower.join();
    return answer;
  }
};

}  // namespace

std::shared_ptr<Dialogs> make_dialogs() { return std::make_shared<TaskDialogs>(); }

}  // namespace lv::desktop::win32
