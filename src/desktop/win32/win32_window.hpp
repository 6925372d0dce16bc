// A Win32 top-level window showing its page through a page host. Internal to
// src/desktop.
#pragma once

#include <windows.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "desktop/core.hpp"
#include "desktop/platform_window.hpp"
#include "desktop/win32/page_host.hpp"

namespace lv::desktop::win32 {

class Win32Backend;

// The base takes Win32Window itself as its parameter, so its command and query helpers hand their
// lambdas a Win32Window&.
class Win32Window final : public detail::PlatformWindow<Win32Window> {
 public:
  // The window is returned only after build has made the native window and the page host and
  // started the first load; a failing step gives its error instead.
  static Result<std::shared_ptr<detail::WindowBackend>> create(Win32Backend& backend, const WindowSettings& settings,
                                                               const Window& window);
  ~Win32Window() override;

  Result<bool> is_visible() override;
  Status show() override;
  Status hide() override;
  Status unminimize() override;
  Status set_focus() override;
  Status set_position(LogicalPosition position) override;
  Status navigate(const std::string& url) override;
  Status eval(const std::string& script) override;
  Result<PhysicalPoint> cursor_position() override;
  Result<std::optional<Monitor>> monitor_from_point(double x, double y) override;
  Result<std::optional<Monitor>> current_monitor() override;
  Result<NativeHandle> native_handle() override;
  Status start_dragging() override;
  void deliver_event(const std::string& event, const std::vector<EventId>& ids, const Json& payload) override;
  Result<detail::SavedWindowState> capture_state() override;
  void restore_state(const detail::SavedWindowState& state, unsigned flags) override;

  // True from WM_NCCREATE until WM_DESTROY clears the handle.
  bool is_open() const { return window_ != nullptr; }

 private:
  Win32Window(Win32Backend& backend, WindowSettings settings, const Window& window);
  Status build();
  PageHostHooks page_hooks();
  static LRESULT CALLBACK window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
  LRESULT handle(UINT message, WPARAM wparam, LPARAM lparam);
  // Physical pixels per logical pixel at the window's current DPI, or 1 when no DPI is known.
  double scale() const;
  // The outer size of an inner size given in physical pixels.
  SIZE outer_size(LONG inner_width, LONG inner_height) const;

  Win32Backend& backend_;
  // Set in window_proc at WM_NCCREATE and cleared at WM_DESTROY. Null means the native window has
  // not been made yet or is gone.
  HWND window_ = nullptr;
  HICON big_icon_ = nullptr;
  HICON small_icon_ = nullptr;
  // Reset before the native window goes, both on WM_DESTROY and in the destructor.
  std::unique_ptr<PageHost> page_;
};

}  // namespace lv::desktop::win32
