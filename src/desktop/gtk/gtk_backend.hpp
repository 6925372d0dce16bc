// The real backend: GTK 3 and WebKitGTK on X11. Internal to src/desktop.
#pragma once

#include <atomic>
#include <deque>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "desktop/core.hpp"

typedef struct _WebKitWebView WebKitWebView;

namespace lv::desktop::gtk {

class Tray;

class GtkBackend final : public detail::Backend {
 public:
  // Starts GTK on X11. Fails when no display can be opened.
  static Result<std::unique_ptr<GtkBackend>> create();
  ~GtkBackend() override;

  Status post(UniqueFunction<void()> task) override;
  Result<std::shared_ptr<detail::WindowBackend>> create_window(const WindowSettings& settings,
                                                               const Window& window) override;
  Status create_tray(TraySettings settings) override;
  Status setup_facility(const FacilityConfig& config) override;
  int run_loop() override;
  void quit_loop() override;
  std::string config_dir() override;

  bool on_main_thread() const { return std::this_thread::get_id() == main_thread_; }
  detail::AppCore& core() { return *core_; }
  AppHandle app() { return core_->handle(); }
  // The first webview: later ones are created related to it and share its web process.
  WebKitWebView* first_view() const { return first_view_; }
  void set_first_view(WebKitWebView* view) { first_view_ = view; }
  // Whether this application's windows carry the external opener's page
  // script: those built once the opener facility is set up do.
  bool opener_script() const { return opener_script_; }

  // Runs `f` on the main thread and gives its result; `gone` when the loop
  // has ended.
  template <class R>
  R call_on_main(std::function<R()> f, R gone) {
    if (on_main_thread()) return f();
    auto promise = std::make_shared<std::promise<R>>();
    auto future = promise->get_future();
    if (!post([promise, f = std::move(f)]() mutable { promise->set_value(f()); }).ok()) return gone;
    // The promise is dropped unset if the loop ends before running it.
    try {
      return future.get();
    } catch (const std::future_error&) {
      return gone;
    }
  }

 private:
  GtkBackend() = default;
  void drain();

  std::thread::id main_thread_;
  std::mutex mutex_;
  std::deque<UniqueFunction<void()>> queue_;
  bool scheduled_ = false;
  bool ended_ = false;
  std::atomic<bool> exit_requested_{false};
  WebKitWebView* first_view_ = nullptr;
  bool opener_script_ = false;  // main thread
  std::unique_ptr<Tray> tray_;
};

}  // namespace lv::desktop::gtk
