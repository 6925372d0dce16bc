// What a real backend's window holds whatever its platform: its settings,
// its way to the main thread, and the routing of its events to the window's
// hooks and page hooks. `Derived` is the backend's window; it says whether
// its native window still exists (`is_open()`). Internal to src/desktop.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "desktop/app.hpp"
#include "desktop/core.hpp"
#include "desktop/main_thread_queue.hpp"
#include "desktop/page_bridge.hpp"

namespace lv::desktop::detail {

template <class Derived>
class PlatformWindow : public WindowBackend {
 protected:
  PlatformWindow(MainThreadQueue& main_thread, WindowSettings settings, const Window& window)
      : main_thread_(main_thread), settings_(std::move(settings)), core_(window.core()), label_(window.label()) {}

  // Runs `f` on the main thread with the live window; fails once it is gone.
  Status command(std::function<void(Derived&)> f) {
    auto& self = static_cast<Derived&>(*this);
    if (main_thread_.on_main_thread()) {
      if (!self.is_open()) return make_error(kWindowClosed);
      f(self);
      return {};
    }
    // Queued in the order issued; the window's core keeps this object alive.
    auto core = core_.lock();
    if (!core) return make_error(kWindowClosed);
    return main_thread_.post([core, f = std::move(f)] {
      auto& window = static_cast<Derived&>(core->backend());
      if (window.is_open()) f(window);
    });
  }

  // `f`'s answer about the live window, from the main thread.
  template <class R>
  Result<R> query(std::function<Result<R>(Derived&)> f) {
    return main_thread_.call<Result<R>>(
        [this, f = std::move(f)]() -> Result<R> {
          auto& self = static_cast<Derived&>(*this);
          if (!self.is_open()) return make_error(kWindowClosed);
          return f(self);
        },
        make_error(kMainThreadGone));
  }

  // Events of the native window (main thread).
  // Whether the window's hooks keep the window open.
  bool close_requested() {
    auto core = core_.lock();
    if (!core) return false;
    WindowEvent e;
    e.kind = WindowEventKind::close_requested;
    return core->dispatch_event(e);
  }
  void destroyed() {
    auto core = core_.lock();
    if (!core) return;
    WindowEvent e;
    e.kind = WindowEventKind::destroyed;
    core->dispatch_event(e);
    if (auto app = core->app()) app->forget_window(label_);
  }
  void focus_changed(bool focused) {
    WindowEvent e;
    e.kind = WindowEventKind::focused;
    e.focused = focused;
    dispatch(e);
  }
  void dispatch(const WindowEvent& event) {
    if (auto core = core_.lock()) core->dispatch_event(event);
  }

  // The page's events (main thread).
  bool navigation_allowed(const std::string& url) const {
    return settings_.on_navigation ? settings_.on_navigation(url) : true;
  }
  // A page asks for a new window: its window's hook answers; a window
  // without one keeps the shell's default, which opens nothing.
  NewWindowResponse new_window_requested(const std::string& url, const NewWindowFeatures& features) const {
    return settings_.on_new_window ? settings_.on_new_window(url, features) : NewWindowResponse::deny;
  }
  void page_load(const std::string& url, PageLoadPhase phase) {
    if (!settings_.on_page_load) return;
    if (auto core = core_.lock()) settings_.on_page_load(Window(core), url, phase);
  }
  // A new document: the old one's listeners are gone with it.
  void new_document() {
    if (auto core = core_.lock()) core->clear_page_listeners();
  }

  MainThreadQueue& main_thread_;
  WindowSettings settings_;
  std::weak_ptr<WindowCore> core_;
  std::string label_;
};

}  // namespace lv::desktop::detail
