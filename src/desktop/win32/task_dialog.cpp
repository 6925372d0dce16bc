#include "desktop/win32/task_dialog.hpp"

#include <commctrl.h>

#include "base/win/text.hpp"

namespace lv::desktop::win32 {
namespace {

HRESULT CALLBACK on_notification(HWND window, UINT notification, WPARAM, LPARAM, LONG_PTR data) {
  if (notification == TDN_CREATED && data != 0) {
    const auto& hook = *reinterpret_cast<const std::function<void(HWND)>*>(data);
    if (hook) hook(window);
  }
  return S_OK;
}

PCWSTR icon_of(DialogKind kind) {
  switch (kind) {
    case DialogKind::warning: return TD_WARNING_ICON;
    case DialogKind::error: return TD_ERROR_ICON;
    case DialogKind::info: break;
  }
  return TD_INFORMATION_ICON;
}

}  // namespace

Result<bool> show_task_dialog(const MessageDialog& dialog, const std::function<void(HWND)>& on_created) {
  const std::wstring title = to_utf16(dialog.title);
  const std::wstring message = to_utf16(dialog.message);
  const std::wstring confirm = to_utf16(dialog.ok_label);
  const std::wstring cancel = to_utf16(dialog.cancel_label);
  const TASKDIALOG_BUTTON buttons[] = {{kConfirmButtonId, confirm.c_str()}, {kCancelButtonId, cancel.c_str()}};

  TASKDIALOGCONFIG config{};
  config.cbSize = sizeof config;
  config.hwndParent = nullptr;
  config.dwFlags = TDF_SIZE_TO_CONTENT | TDF_ALLOW_DIALOG_CANCELLATION;
  config.pszWindowTitle = title.c_str();
  config.pszMainIcon = icon_of(dialog.kind);
  config.pszMainInstruction = nullptr;
  config.pszContent = message.c_str();
  config.cButtons = 2;
  config.pButtons = buttons;
  config.nDefaultButton = kConfirmButtonId;
  config.pfCallback = &on_notification;
  config.lpCallbackData = reinterpret_cast<LONG_PTR>(&on_created);

  int chosen = 0;
  const HRESULT shown = TaskDialogIndirect(&config, &chosen, nullptr, nullptr);
  if (FAILED(shown)) {
    return make_error("the message dialog could not be shown: " + system_message(static_cast<DWORD>(shown)));
  }
  // Esc and the close box choose IDCANCEL. Anything else that is none of our
  // buttons means the dialog never reached the user (with no display it ends
  // at once with button -1).
  if (chosen == IDCANCEL) return false;
  for (const auto& button : buttons) {
    // Consent is the chosen button's label being the confirm label.
    if (button.nButtonID == chosen) return confirm == button.pszButtonText;
  }
  return make_error("the message dialog gave no answer");
}

}  // namespace lv::desktop::win32
