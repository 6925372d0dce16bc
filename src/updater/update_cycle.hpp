// The update task: endless cycles of check, ask, install, each followed by a
// six-hour sleep counted from the cycle's end. The task reports failures only
// as one "updater: " line on standard error.
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <string_view>

#include <asio/awaitable.hpp>

#include "base/result.hpp"
#include "updater/updater.hpp"

namespace lv::updater {

inline constexpr std::chrono::seconds kUpdateCheckInterval{21600};

// The confirmation dialog: information kind, no owner window, two custom
// buttons (confirm, cancel).
struct UpdateDialog {
  std::string message;
  std::string title;
  std::string confirm;
  std::string cancel;
};

// What a cycle needs of the running application.
class UpdateLoopHost {
 public:
  virtual ~UpdateLoopHost() = default;
  // A fresh updater from the application's configuration.
  virtual Result<Updater> build_updater() = 0;
  // Runs `work` on the runtime's blocking pool and resumes when it is over;
  // fails with the runtime's join text when `work` did not end normally.
  virtual asio::awaitable<Status> run_blocking(std::function<void()> work) = 0;
  // The dialog facility's blocking show: true only for the confirm button;
  // an error when the dialog could not be shown or gave no answer.
  virtual Result<bool> show_dialog(const UpdateDialog& dialog) = 0;
  // A timer sleep on the monotonic clock.
  virtual asio::awaitable<void> sleep(std::chrono::nanoseconds duration) = 0;
  // One line on standard error, the line end included.
  virtual void write_error_line(std::string_view line) = 0;
};

// One cycle: build, check, ask, and on consent download, verify and hand over
// (which ends the process). Success when nothing was offered or the user
// declined.
asio::awaitable<Status> run_update_cycle(UpdateLoopHost& host);

// The task body; never completes.
asio::awaitable<void> run_update_loop(UpdateLoopHost& host, std::chrono::nanoseconds interval = kUpdateCheckInterval);

}  // namespace lv::updater
