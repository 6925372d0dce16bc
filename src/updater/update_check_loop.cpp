/*
 * Adapts the running application to the update loop's host interface and starts the endless loop.
 * The host reads the updater registration from the application's state. It runs work through the
 * application's blocking pool, shows dialogs through its dialog facility, and writes errors to
 * standard error.
 */
#include "updater/update_check_loop.hpp"

#include <cstdio>
#include <string>

#include "desktop/facilities.hpp"
#include "updater/update_cycle.hpp"

namespace lv::updater {
namespace {

// The running application as the update task sees it.
class ApplicationHost : public UpdateLoopHost {
 public:
  explicit ApplicationHost(desktop::AppHandle app) : app_(std::move(app)) {}

  Result<Updater> build_updater() override {
    const auto* registration = app_.try_state<desktop::UpdaterRegistration>();
    if (registration == nullptr) return make_error("the updater facility is not registered");
    auto version = parse_semver(registration->current_version);
    if (!version) return make_error("the running version is not a semantic version: " + version.error().message);
    // The hand-over is left empty, so Updater::build puts in the real installer hand-over. The
    // user agent is "larkvault-updater/" followed by the registered version text.
    return Updater::build(registration->config,
                          {std::move(*version), "larkvault-updater/" + registration->current_version, {}});
  }

  asio::awaitable<Status> run_blocking(std::function<void()> work) override {
    // A failed join, such as work that did not end normally, becomes the cycle's error.
    auto joined = co_await app_.spawn_blocking(std::move(work));
    if (!joined) co_return joined.error();
    co_return Status{};
  }

  Result<bool> show_dialog(const UpdateDialog& dialog) override {
    // No owner window: the dialog blocks none of the program's windows.
    return app_.state<desktop::Dialogs>().blocking_show(
        desktop::MessageDialog{dialog.message, dialog.title, desktop::DialogKind::info, dialog.confirm, dialog.cancel});
  }

  asio::awaitable<void> sleep(std::chrono::nanoseconds duration) override {
    // Converts to the steady clock's own tick type before sleeping.
    co_await desktop::sleep_for(std::chrono::duration_cast<std::chrono::steady_clock::duration>(duration));
  }

  void write_error_line(std::string_view line) override {
    std::fwrite(line.data(), 1, line.size(), stderr);
    // Flushed at once so that each line shows up even if the process ends soon after.
    std::fflush(stderr);
  }

 private:
  desktop::AppHandle app_;
};

}  // namespace

desktop::Task<void> update_check_loop(desktop::AppHandle app) {
  // The host lives in this coroutine's frame, so it outlives every cycle of the loop, which never
  // returns.
  ApplicationHost host(std::move(app));
  co_await run_update_loop(host);
}

}  // namespace lv::updater
