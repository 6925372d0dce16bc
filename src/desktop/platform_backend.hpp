// What a real backend holds whatever its platform: the main thread its event
// loop serves, and the application it runs. Internal to src/desktop.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "desktop/core.hpp"
#include "desktop/main_thread_queue.hpp"

namespace lv::desktop::detail {

class PlatformBackend : public Backend {
 public:
  Status post(UniqueFunction<void()> task) final { return main_thread_.post(std::move(task)); }

  MainThreadQueue& main_thread() { return main_thread_; }
  bool on_main_thread() const { return main_thread_.on_main_thread(); }
  AppCore& core() { return *core_; }
  AppHandle app() { return core_->handle(); }

 protected:
  // On the main thread: the queue is bound to the thread that builds it.
  PlatformBackend(MainThreadQueue::Wake policy, std::function<bool()> wake) : main_thread_(policy, std::move(wake)) {}

  // `build`'s result when called on the main thread; "<what> built on the
  // main thread" from any other.
  template <class F>
  auto main_thread_only(const char* what, F build) -> decltype(build()) {
    if (!on_main_thread()) return make_error(std::string(what) + " built on the main thread");
    return build();
  }

  // The application's one tray icon, built by `TrayIcon::create(self, settings)`
  // into `tray`.
  template <class TrayIcon, class Self>
  Status build_tray(std::unique_ptr<TrayIcon>& tray, Self& self, TraySettings settings) {
    return main_thread_only("the tray is", [&]() -> Status {
      if (tray) return make_error("a tray icon exists");
      auto built = TrayIcon::create(self, std::move(settings));
      if (!built) return built.error();
      tray = std::move(*built);
      return {};
    });
  }

  MainThreadQueue main_thread_;
};

}  // namespace lv::desktop::detail
