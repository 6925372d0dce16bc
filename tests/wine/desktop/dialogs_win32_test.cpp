// The dialog facility the Win32 shell registers: each question a task dialog
// on a thread of its own, true only for the confirm button.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "desktop/win32/facilities_win32.hpp"
#include "desktop/win32/task_dialog.hpp"

namespace lv::desktop::win32 {
namespace {

TEST(TaskDialogFacility, ShowsTheQuestionOnAThreadOfItsOwn) {
  const auto dialogs = make_dialogs();
  for (const auto& [button, answer] : {std::pair{kConfirmButtonId, true}, {kCancelButtonId, false}, {IDCANCEL, false}}) {
    SCOPED_TRACE(button);
    std::atomic<DWORD> shown_on{0};
    // Presses the button once the dialog's window exists, as a user would.
    std::jthread user([&](std::stop_token stop) {
      while (!stop.stop_requested()) {
        if (HWND window = FindWindowW(nullptr, L"Update available")) {
          shown_on = GetWindowThreadProcessId(window, nullptr);
          PostMessageW(window, TDM_CLICK_BUTTON, static_cast<WPARAM>(button), 0);
          return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
    });
    const Result<bool> got = dialogs->blocking_show(
        {"Install it now?", "Update available", DialogKind::info, "Update and restart", "Later"});
    ASSERT_TRUE(got);
    EXPECT_EQ(*got, answer);
    user.join();
    EXPECT_NE(shown_on.load(), 0u);
    EXPECT_NE(shown_on.load(), GetCurrentThreadId());
  }
}

}  // namespace
}  // namespace lv::desktop::win32
