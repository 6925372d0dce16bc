// The Windows backend: Win32 windows, each showing its web content through a
// page host, the notification-area icon, RegisterHotKey shortcuts and the
// Windows facilities. Internal to src/desktop.
#pragma once

#include <windows.h>

#include <atomic>
#include <memory>
#include <optional>
#include <string>

#include "desktop/core.hpp"
#include "desktop/platform_backend.hpp"
#include "desktop/win32/page_host.hpp"
#include "desktop/win32/tray_focus.hpp"

namespace lv::desktop::win32 {

class Tray;
class HotKeys;

// The backend's own messages to its hidden window.
inline constexpr UINT kRunQueuedMessage = WM_APP + 1;
inline constexpr UINT kTrayMessage = WM_APP + 3;

class Win32Backend final : public detail::PlatformBackend {
 public:
  // Makes the process per-monitor DPI aware and creates the hidden window
  // that carries posted work, tray and shortcut messages.
  static Result<std::unique_ptr<Win32Backend>> create(PageHostFactory page_hosts);
  ~Win32Backend() override;

  Result<std::shared_ptr<detail::WindowBackend>> create_window(const WindowSettings& settings,
                                                               const Window& window) override;
  Status create_tray(TraySettings settings) override;
  Status setup_facility(const FacilityConfig& config) override;
  int run_loop() override;
  void quit_loop() override;
  std::string config_dir() override;

  HWND message_window() const { return message_window_; }
  const PageHostFactory& page_hosts() const { return page_hosts_; }
  TrayFocus& tray_focus() { return *tray_focus_; }

 private:
  // One wake-up message per empty queue: a modal loop (a dialog, a window
  // move) runs what is posted while it lasts.
  explicit Win32Backend(PageHostFactory page_hosts);
  static LRESULT CALLBACK window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

  PageHostFactory page_hosts_;
  HWND message_window_ = nullptr;
  UINT taskbar_created_ = 0;
  std::atomic<bool> exit_requested_{false};
  std::optional<TrayFocus> tray_focus_;  // made with the hidden window
  std::unique_ptr<Tray> tray_;
  HotKeys* hot_keys_ = nullptr;  // owned by the managed state
};

}  // namespace lv::desktop::win32
