#include "updater/win/update_task_dialog.hpp"

#include <commctrl.h>
#include <gtest/gtest.h>

namespace lv::updater {
namespace {

const TaskDialogTexts kTexts{"Hay una nueva versión de Larkvault", "¿Querés actualizar y reiniciar ahora?",
                             "Actualizar y reiniciar", "Más tarde"};

TEST(UpdateTaskDialog, OnlyTheConfirmButtonAnswersTrue) {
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
    const Result<bool> answer = show_update_task_dialog(kTexts, [&](HWND window) {
      created = true;
      wchar_t text[256] = {};
      GetWindowTextW(window, text, 256);
      title = text;
      SendMessageW(window, TDM_CLICK_BUTTON, static_cast<WPARAM>(c.button), 0);
    });
    EXPECT_TRUE(created);
    EXPECT_EQ(title, L"Hay una nueva versi\u00f3n de Larkvault");
    ASSERT_TRUE(answer);
    EXPECT_EQ(*answer, c.answer);
  }
}

}  // namespace
}  // namespace lv::updater
