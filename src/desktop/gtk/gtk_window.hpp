// A GTK window holding one WebKit webview. Internal to src/desktop.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "desktop/core.hpp"
#include "desktop/platform_window.hpp"

// Opaque forward typedefs let this header hold GTK and WebKit pointers without including their
// headers.
typedef struct _GtkWidget GtkWidget;
typedef struct _WebKitWebView WebKitWebView;
typedef struct _WebKitUserContentManager WebKitUserContentManager;

namespace lv::desktop::gtk {

class GtkBackend;

// Passes itself to `PlatformWindow`, whose `command` and `query` hand each callback a
// `GtkWindowBackend&`.
class GtkWindowBackend final : public detail::PlatformWindow<GtkWindowBackend> {
 public:
  static Result<std::shared_ptr<detail::WindowBackend>> create(GtkBackend& backend, const WindowSettings& settings,
                                                               const Window& window);
  ~GtkWindowBackend() override;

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

  // Becomes false once GTK has destroyed the window.
  bool is_open() const { return window_ != nullptr; }

  // Signal handlers (main thread).
  void on_destroyed();
  // Returns the popup view, or null when the new-window hook refuses it.
  WebKitWebView* on_create(const std::string& url);
  void on_load_started();
  void on_uri_changed();
  void on_load_committed();
  void on_load_finished();

 private:
  // Private so that every instance comes from `create` and is owned by a `shared_ptr`.
  GtkWindowBackend(GtkBackend& backend, WindowSettings settings, const Window& window);
  Status build_widgets();
  std::optional<Monitor> monitor_at(double x, double y);

  // A reference, so the backend must outlive every window it creates.
  GtkBackend& backend_;
  GtkWidget* window_ = nullptr;
  WebKitWebView* view_ = nullptr;
  // This object owns one reference, which is released in the destructor.
  WebKitUserContentManager* content_ = nullptr;
  // Compared at each load start to tell whether the view already reports the new URI.
  std::string committed_uri_;
  // Set while a load start waits for `notify::uri` or the commit to supply its URI.
  bool start_pending_ = false;
  std::optional<std::pair<int, int>> hidden_at_;  // where a hidden window goes back to
};

}  // namespace lv::desktop::gtk
