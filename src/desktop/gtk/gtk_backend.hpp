// The real backend: GTK 3 and WebKitGTK on X11. Internal to src/desktop.
#pragma once

#include <atomic>
#include <memory>
#include <string>

#include "desktop/core.hpp"
#include "desktop/platform_backend.hpp"

typedef struct _WebKitWebView WebKitWebView;

namespace lv::desktop::gtk {

class Tray;

class GtkBackend final : public detail::PlatformBackend {
 public:
  // Starts GTK on X11. Fails when no display can be opened.
  static Result<std::unique_ptr<GtkBackend>> create();
  ~GtkBackend() override;

  Result<std::shared_ptr<detail::WindowBackend>> create_window(const WindowSettings& settings,
                                                               const Window& window) override;
  Status create_tray(TraySettings settings) override;
  Status setup_facility(const FacilityConfig& config) override;
  int run_loop() override;
  void quit_loop() override;
  std::string config_dir() override;

  // The first webview: later ones are created related to it and share its web process.
  WebKitWebView* first_view() const { return first_view_; }
  void set_first_view(WebKitWebView* view) { first_view_ = view; }
  // Whether this application's windows carry the external opener's page
  // script: those built once the opener facility is set up do.
  bool opener_script() const { return opener_script_; }

 private:
  // GLib does not re-enter the idle source that drains: what is posted
  // while a task runs a nested loop waits for that task to return.
  GtkBackend();
  std::atomic<bool> exit_requested_{false};
  WebKitWebView* first_view_ = nullptr;
  bool opener_script_ = false;  // main thread
  std::unique_ptr<Tray> tray_;
};

}  // namespace lv::desktop::gtk
