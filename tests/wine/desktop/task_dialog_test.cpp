/*
 * Drives show_task_dialog with one dialog and clicks a button from its creation callback, then
 * checks the window title and the answer. Only the confirm button's id gives true; the cancel
 * button and IDCANCEL both give false.
 */
#include "desktop/win32/task_dialog.hpp"

#include <commctrl.h>
#include <gtest/gtest.h>

namespace lv::desktop::win32 {
namespace {

const MessageDialog kDialog{"¿Querés actualizar y reiniciar ahora?", "Hay una nueva versión de Larkvault",
                            DialogKind::info, "Actualizar y reiniciar", "Más tarde"};

TEST(TaskDialog, OnlyTheConfirmButtonAnswersTrue) {
  struct Case {
    const char* name;
    int button;  // clicked from the dialog's creation callback
    bool answer;
  } cases[] = {
      {"confirm", kConfirmButtonId, true},
      {"cancel", kCancelButtonId, false},
      {"Esc or the close box", IDCANCEL, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    bool created = false;
    std::wstring title;
    const Result<bool> answer = show_task_dialog(kDialog, [&](HWND window) {
      created = true;
      wchar_t text[256] = {};
      GetWindowTextW(window, text, 256);
      title = text;
      SendMessageW(window, TDM_CLICK_BUTTON, static_cast<WPARAM>(c.button), 0);
    });
    EXPECT_TRUE(created);
    // The non-ASCII letter must survive the UTF-8 to UTF-16 conversion; the dialog's second field
    // becomes the window title.
    EXPECT_EQ(title, L"Hay una nueva versi\u00f3n de Larkvault");
    ASSERT_TRUE(answer);
    EXPECT_EQ(*answer, c.answer);
  }
}

}  // namespace
}  // namespace lv::desktop::win32
