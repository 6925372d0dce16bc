// copy_secret from the command to the answer, with the real X clipboard: the
// fake shell's main-thread queue is served by this thread, which is also GTK's.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "commands/copy_secret.hpp"
#include "desktop/app_builder.hpp"
#include "desktop/fake/fake_shell.hpp"
#include "native/clipboard.hpp"
#include "integration/native/x_clipboard.hpp"
#include "support/task_runner.hpp"

namespace {

using namespace lv::test;
using lv::desktop::Json;
using namespace std::chrono_literals;

class CopySecret : public testing::Test {
 protected:
  void SetUp() override {
    start_gtk_on_private_display();
    auto built = shell_.build(lv::desktop::AppBuilder(), shell_.context());
    ASSERT_TRUE(built.ok());
    app_ = built->handle();
    shell_.start();
  }

  lv::Result<Json> copy(std::string text, std::uint64_t seconds) {
    return run_to_end(shell_, *app_, lv::commands::copy_secret(*app_, std::move(text), seconds))
        .value_or(lv::make_error("no answer"));
  }

  lv::desktop::fake::Shell shell_;
  std::optional<lv::desktop::AppHandle> app_;
};

TEST_F(CopySecret, AnswersNullWithTheSecretOnTheClipboardAndClearsItAfterTheDelay) {
  auto answer = copy("hunter2", 1);
  ASSERT_TRUE(answer.ok()) << answer.error().message;
  EXPECT_EQ(*answer, Json(nullptr));
  EXPECT_EQ(pasted(), "hunter2");
  EXPECT_TRUE(shell_.pump_until([] { return !we_own_the_clipboard(); }, std::chrono::seconds(10)))
      << "the clear ran after its delay";
  EXPECT_EQ(pasted(), std::nullopt);
}

TEST_F(CopySecret, ZeroSecondsClearsAtOnce) {
  auto answer = copy("hunter2", 0);
  ASSERT_TRUE(answer.ok());
  EXPECT_TRUE(shell_.pump_until([] { return !we_own_the_clipboard(); }));
  EXPECT_EQ(pasted(), std::nullopt);
}

TEST_F(CopySecret, AnotherProgramsCopyOutlivesTheClear) {
  ASSERT_TRUE(copy("hunter2", 0).ok());
  another_program_copies("shopping list");
  // Let the pending clear run (or find nothing of ours left to clear).
  shell_.pump_until([] { return false; }, std::chrono::milliseconds(300));
  EXPECT_EQ(pasted(), "shopping list");
}

// The clear's wait on a clock of the test's own: at most ten minutes, however
// many seconds were asked for.
TEST_F(CopySecret, TheClearWaitsAtMostSixHundredSeconds) {
  const struct {
    std::uint64_t seconds;
    std::chrono::seconds waited;
  } cases[] = {{1, 1s}, {599, 599s}, {600, 600s}, {601, 600s}, {std::uint64_t{1} << 63, 600s}, {UINT64_MAX, 600s}};
  for (const auto& c : cases) {
    // This thread is the main thread: it writes as the command's closure does.
    auto sequence = lv::native::write_clipboard_secret("hunter2");
    ASSERT_TRUE(sequence.ok());
    auto waited = std::make_shared<std::atomic<std::chrono::seconds::rep>>(-1);
    app_->spawn(lv::commands::copy_secret_clear_task(*app_, c.seconds, *sequence,
                                                     [waited](std::chrono::seconds d) -> lv::desktop::Task<void> {
                                                       *waited = d.count();
                                                       co_return;
                                                     }));
    EXPECT_TRUE(shell_.pump_until([] { return !we_own_the_clipboard(); })) << c.seconds;
    EXPECT_EQ(waited->load(), c.waited.count()) << c.seconds;
  }
}

TEST_F(CopySecret, AfterTheEventLoopEndedTheMainThreadCannotBeReached) {
  shell_.finish_loop();
  auto answer = copy("hunter2", 30);
  ASSERT_FALSE(answer.ok());
  EXPECT_EQ(answer.error().message, "runtime error: failed to send message to the webview");
  EXPECT_EQ(pasted(), std::nullopt);
}

}  // namespace
