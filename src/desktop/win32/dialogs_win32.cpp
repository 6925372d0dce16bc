#include "updater/win/task_dialogs.hpp"

#include <thread>

#include "updater/win/update_task_dialog.hpp"

namespace lv::updater {
namespace {

class TaskDialogs final : public desktop::Dialogs {
 public:
  Result<bool> blocking_show(const desktop::MessageDialog& dialog) override {
    const TaskDialogTexts texts{dialog.title, dialog.message, dialog.ok_label, dialog.cancel_label, dialog.kind};
    Result<bool> answer = make_error("the message dialog gave no answer");
    // The dialog's window and modal loop belong to this thread alone and end
    // with it; the caller only waits for the answer.
    std::thread shower([&] { answer = show_update_task_dialog(texts); });
    shower.join();
    return answer;
  }
};

}  // namespace

std::shared_ptr<desktop::Dialogs> make_task_dialogs() { return std::make_shared<TaskDialogs>(); }

}  // namespace lv::updater
