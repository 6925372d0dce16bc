#include "commands/copy_secret.hpp"

#include <chrono>
#include <utility>

#include "native/clipboard.hpp"

namespace lv::commands {

desktop::Task<Result<desktop::Json>> copy_secret(desktop::AppHandle app, std::string text, std::uint64_t seconds) {
  auto [reply, written] = desktop::oneshot::channel<Result<std::uint32_t>>();
  Status posted = app.run_on_main_thread(copy_secret_on_main_thread(std::move(text), std::move(reply)));
  if (!posted.ok()) co_return posted.error();

  Result<Result<std::uint32_t>> received = co_await written.recv();
  if (!received.ok()) co_return received.error();  // the closure was dropped unrun
  if (!received->ok()) co_return received->error();

  app.spawn(copy_secret_clear_task(app, seconds, received->value()));
  co_return desktop::Json(nullptr);
}

desktop::UniqueFunction<void()> copy_secret_on_main_thread(std::string text, ClipboardWriteReply reply) {
  return [text = std::move(text), reply = std::move(reply)]() mutable {
    Result<std::uint32_t> written = native::write_clipboard_secret(text);
    // A command task that no longer waits gets nothing; the result is dropped.
    (void)reply.send(std::move(written));
  };
}

desktop::Task<void> copy_secret_clear_task(desktop::AppHandle app, std::uint64_t seconds,
                                           std::uint32_t sequence_number, ClearSleep sleep) {
  // Capped before it becomes a duration: a count of seconds near 2^64 does
  // not fit one.
  const std::uint64_t delay = seconds < CLIPBOARD_CLEAR_MAX_SECONDS ? seconds : CLIPBOARD_CLEAR_MAX_SECONDS;
  if (delay > 0) {
    const std::chrono::seconds wait(static_cast<std::chrono::seconds::rep>(delay));
    if (sleep) {
      co_await sleep(wait);
    } else {
      co_await desktop::sleep_for(wait);
    }
  }
  // A refusal (the event loop has ended) is dropped without a trace.
  (void)app.run_on_main_thread([sequence_number] { native::clear_clipboard_if_unchanged(sequence_number); });
}

}  // namespace lv::commands
