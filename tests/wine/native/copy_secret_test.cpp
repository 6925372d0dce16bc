// copy_secret from the command to the answer on the Windows clipboard: the
// fake shell's main-thread queue is served by this thread.
#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include "commands/copy_secret.hpp"
#include "desktop/app_builder.hpp"
#include "desktop/fake/fake_shell.hpp"
#include "support/task_runner.hpp"

namespace {

using lv::desktop::Json;
using namespace std::chrono_literals;

// Needs no open clipboard, so it can be polled from pump_until's predicate.
bool text_on_clipboard() { return IsClipboardFormatAvailable(CF_UNICODETEXT) != FALSE; }

std::optional<std::wstring> clipboard_text() {
  if (!OpenClipboard(nullptr)) return std::nullopt;
  std::optional<std::wstring> text;
  if (HANDLE data = GetClipboardData(CF_UNICODETEXT); data != nullptr) {
    // Reads up to the first zero unit, so unlike a raw read the terminator is left out.
    text.emplace(static_cast<const wchar_t*>(GlobalLock(data)));
    GlobalUnlock(data);
  }
  CloseClipboard();
  return text;
}

class CopySecretCommand : public testing::Test {
 protected:
  void SetUp() override {
    // The handle exists only after a successful build, so app_ is optional; the shell starts after
    // that.
    auto built = shell_.build(lv::desktop::AppBuilder(), shell_.context());
    ASSERT_TRUE(built.ok());
    app_ = built->handle();
    shell_.start();
  }

  lv::Result<Json> copy(std::string text, std::uint64_t seconds) {
    // run_to_end gives none when the command never answers; that becomes a "no answer" error.
    return lv::test::run_to_end(shell_, *app_, lv::commands::copy_secret(*app_, std::move(text), seconds))
        .value_or(lv::make_error("no answer"));
  }

  lv::desktop::fake::Shell shell_;
  std::optional<lv::desktop::AppHandle> app_;
};

TEST_F(CopySecretCommand, AnswersNullWithTheSecretOnTheClipboardAndClearsItAfterTheDelay) {
  auto answer = copy("hunter2", 1);
  ASSERT_TRUE(answer.ok()) << answer.error().message;
  EXPECT_EQ(*answer, Json(nullptr));
  EXPECT_EQ(clipboard_text(), L"hunter2");
  // The clear waits one second; meanwhile pump_until serves the main-thread queue on this thread
  // for up to 10 seconds.
  EXPECT_TRUE(shell_.pump_until([] { return !text_on_clipboard(); }, 10s)) << "the clear ran after its delay";
}

TEST_F(CopySecretCommand, AfterTheEventLoopEndedTheMainThreadCannotBeReached) {
  shell_.finish_loop();
  // With the loop ended the command fails at once, so its 30-second delay is never waited out.
  auto answer = copy("hunter2", 30);
  ASSERT_FALSE(answer.ok());
  EXPECT_EQ(answer.error().message, "runtime error: failed to send message to the webview");
}

}  // namespace
