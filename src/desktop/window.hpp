// A window of the shell and its webview (one webview per window, with the
// window's label). A Window is a cheap handle: copy it freely, use it from
// any thread. Operations are applied on the main thread in the order issued;
// called elsewhere, commands are queued and queries wait for their answer.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "base/result.hpp"
#include "desktop/geometry.hpp"

namespace lv::desktop {

class AppHandle;
namespace detail {
class WindowCore;
}

enum class WindowEventKind {
  close_requested,
  focused,  // see WindowEvent::focused
  resized,
  moved,
  destroyed,
  scale_factor_changed,
  drag_drop,
  theme_changed,
};

struct WindowEvent {
  WindowEventKind kind = WindowEventKind::resized;
  bool focused = false;  // focused: gained (true) or lost (false)

  // In a close request: keep the window open.
  void prevent_close() const { close_prevented_ = true; }
  bool close_prevented() const { return close_prevented_; }

 private:
  mutable bool close_prevented_ = false;
};

using WindowEventHook = std::function<void(const WindowEvent&)>;

// The platform's own handle of a window (an HWND on Windows, an X11 window
// id here).
struct NativeHandle {
  enum class Kind { win32, x11, other };
  Kind kind = Kind::other;
  std::uintptr_t value = 0;
};

class Window {
 public:
  explicit Window(std::shared_ptr<detail::WindowCore> core);

  const std::string& label() const;
  AppHandle app() const;

  Result<bool> is_visible() const;
  Status show() const;
  Status hide() const;
  Status unminimize() const;
  Status set_focus() const;
  Status set_position(LogicalPosition position) const;  // outer position
  Status navigate(const std::string& url) const;
  Status eval(const std::string& script) const;  // in the page's top frame

  Result<PhysicalPoint> cursor_position() const;
  Result<std::optional<Monitor>> monitor_from_point(double x, double y) const;
  Result<std::optional<Monitor>> current_monitor() const;
  Result<NativeHandle> native_handle() const;

  // Adds a hook for this window's events; hooks run on the main thread.
  void on_window_event(WindowEventHook hook) const;

  const std::shared_ptr<detail::WindowCore>& core() const { return core_; }
  friend bool operator==(const Window& a, const Window& b) { return a.core_ == b.core_; }

 private:
  std::shared_ptr<detail::WindowCore> core_;
};

}  // namespace lv::desktop
