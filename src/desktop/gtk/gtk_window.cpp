/*
 * Wraps one GTK toplevel window that contains a WebKitGTK webview. `create` builds the widgets,
 * injects the bridge and page scripts, wires GTK and WebKit signals to the `PlatformWindow` hooks,
 * and loads the first URL. Public operations run their GTK calls through `command`, `query` or
 * `main_thread_.call`, while signal handlers already run on the main thread. A process-wide X
 * event filter marks focus changes caused by keyboard grabs, so the focus hooks can ignore them.
 * Page-load phases are reconciled from `load-changed` and `notify::uri`, so the started hook sees
 * the new URI, and `hidden_at_` lets `show` put a hidden window back where it was.
 */
#include "desktop/gtk/gtk_window.hpp"

#include "desktop/gtk/x11_headers.hpp"
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cmath>

#include "base/url.hpp"
#include "desktop/gtk/bridge_gtk.hpp"
#include "desktop/gtk/bridge_scripts.hpp"
#include "desktop/gtk/gtk_backend.hpp"
#include "desktop/gtk/pixbuf.hpp"
#include "desktop/local_origin.hpp"

namespace lv::desktop::gtk {
namespace {

// GDK reports a keyboard grab as the focus moving to the grabbing window
// (X focus events of mode NotifyGrab / NotifyUngrab). A grab is not the user
// leaving the window: the global shortcut's own key grab, or a screenshot
// tool's, would otherwise hide the quick window. The filter sees each raw X
// focus event just before GDK turns it into the focus signal.
bool g_last_focus_change_was_grab = false;

// Only records the mode and returns `GDK_FILTER_CONTINUE`, so GDK still handles every event
// normally.
GdkFilterReturn note_focus_mode(GdkXEvent* xevent, GdkEvent*, gpointer) {
  auto* event = static_cast<XEvent*>(xevent);
  if (event->type == FocusIn || event->type == FocusOut) {
    // Core X focus events carry only the plain grab and ungrab modes.
    g_last_focus_change_was_grab = event->xfocus.mode == NotifyGrab || event->xfocus.mode == NotifyUngrab;
  } else if (event->type == GenericEvent && event->xcookie.data &&
             (event->xcookie.evtype == XI_FocusIn || event->xcookie.evtype == XI_FocusOut)) {
    // GTK reads focus through XInput 2 when the server has it.
    const int mode = static_cast<const XIFocusOutEvent*>(event->xcookie.data)->mode;
    // `XIFocusInEvent` and `XIFocusOutEvent` share one struct layout, so a single cast reads the
    // mode for both. XInput 2 adds the passive-grab modes, which also count as grabs. The check on
    // `xcookie.data` skips cookies whose data was not fetched.
    g_last_focus_change_was_grab = mode == XINotifyGrab || mode == XINotifyUngrab ||
                                   mode == XINotifyPassiveGrab || mode == XINotifyPassiveUngrab;
  }
  return GDK_FILTER_CONTINUE;
}

// The function-local static runs the installer once, so the filter is added once per process even
// though every window calls this. A null GdkWindow installs the filter for all windows.
void watch_focus_grabs() {
  static const bool added = [] {
    gdk_window_add_filter(nullptr, note_focus_mode, nullptr);
    return true;
  }();
  static_cast<void>(added);
}

// This is only meaningful inside a focus signal handler, where the flag describes the X event that
// produced that signal.
bool last_focus_change_was_grab() { return g_last_focus_change_was_grab; }

// Converts GDK's logical geometry into physical pixels using the integer scale factor. For
// example, a monitor at (1920, 0) sized 1920x1080 with scale 2 becomes position (3840, 0) and size
// 3840x2160. The work area is scaled the same way.
Monitor monitor_of(GdkMonitor* m) {
  GdkRectangle g{}, wa{};
  gdk_monitor_get_geometry(m, &g);
  gdk_monitor_get_workarea(m, &wa);
  int s = gdk_monitor_get_scale_factor(m);
  Monitor out;
  out.position = {g.x * s, g.y * s};
  out.size = {static_cast<std::uint32_t>(g.width * s), static_cast<std::uint32_t>(g.height * s)};
  out.work_area = {{wa.x * s, wa.y * s}, {static_cast<std::uint32_t>(wa.width * s), static_cast<std::uint32_t>(wa.height * s)}};
  out.scale_factor = s;
  return out;
}

// Leading slashes are stripped so the origin and the path join with exactly one slash. For
// example, `//index.html` gives `kLocalOrigin + "/index.html"`, and an empty path gives the origin
// followed by `/`.
std::string app_url(const std::string& path) {
  std::string p = path;
  while (!p.empty() && p.front() == '/') p.erase(p.begin());
  return std::string(kLocalOrigin) + "/" + p;
}

}  // namespace

// The window shares the backend's main-thread queue and keeps a reference to the backend, which
// therefore has to outlive it.
GtkWindowBackend::GtkWindowBackend(GtkBackend& backend, WindowSettings settings, const Window& window)
    : PlatformWindow(backend.main_thread(), std::move(settings), window), backend_(backend) {}

// Handlers tied to `this` are disconnected before anything is released, so no late signal reaches
// a dead object. `content_` holds its own reference, which is dropped here. The view belongs to
// the window container and dies with `gtk_widget_destroy`. After a destroy signal, `on_destroyed`
// has already nulled `window_` and `view_`, so only the content manager is handled.
GtkWindowBackend::~GtkWindowBackend() {
  if (content_) {
    g_signal_handlers_disconnect_by_data(content_, this);
    g_object_unref(content_);
  }
  if (view_) g_signal_handlers_disconnect_by_data(view_, this);
  if (window_) {
    g_signal_handlers_disconnect_by_data(window_, this);
    gtk_widget_destroy(window_);
  }
}

// The constructor is private, so every window is built here and owned by a `shared_ptr`, which
// `core_.lock()` in the bridge handler relies on. `build_widgets` only fails while checking the
// URL, before any widget exists.
Result<std::shared_ptr<detail::WindowBackend>> GtkWindowBackend::create(GtkBackend& backend,
                                                                        const WindowSettings& settings,
                                                                        const Window& window) {
  std::shared_ptr<GtkWindowBackend> w(new GtkWindowBackend(backend, settings, window));
  if (auto s = w->build_widgets(); !s) return s.error();
  return std::shared_ptr<detail::WindowBackend>(w);
}

Status GtkWindowBackend::build_widgets() {
  std::string first_url;
  // App URLs resolve against the local origin, so `settings` becomes `kLocalOrigin + "/settings"`.
  // Any other URL must parse and is loaded in its normalised `href` form. The URL is checked
  // first, so an invalid one fails before any GTK object is created.
  if (settings_.url.kind == WebviewUrl::Kind::app) {
    first_url = app_url(settings_.url.value);
  } else {
    auto url = parse_url(settings_.url.value);
    if (!url) return make_error("invalid window URL " + settings_.url.value + ": " + url.error().message);
    first_url = std::string(url->href());
  }

  content_ = webkit_user_content_manager_new();
  // A non-null world puts the script in that isolated script world; null puts it in the page's own
  // world. Every script runs in the top frame only, at document start. The manager keeps its own
  // reference, so the local one is dropped.
  auto add = [&](const char* source, const char* world) {
    WebKitUserScript* script =
        world ? webkit_user_script_new_for_world(source, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                 WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, world, nullptr, nullptr)
              : webkit_user_script_new(source, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                       WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
    webkit_user_content_manager_add_script(content_, script);
    webkit_user_script_unref(script);
  };
  add(kRelayScript, kBridgeWorld);
  add(kPageBridgeScript, nullptr);
  // The opener script is only added when the opener facility was set up before this window was
  // built.
  if (backend_.opener_script()) add(kOpenerScript, nullptr);
  for (const auto& s : settings_.initialization_scripts) add(s.c_str(), nullptr);
  // The handler is registered in `kBridgeWorld`, the same world as the relay script. The signal
  // detail below selects messages by handler name, so it must name the same handler as
  // `kBridgeHandler`.
  webkit_user_content_manager_register_script_message_handler_with_reply(content_, kBridgeHandler, kBridgeWorld);
  g_signal_connect(content_, "script-message-with-reply-received::larkvault",
                   G_CALLBACK(+[](WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply,
                                  gpointer self) -> gboolean {
                     auto* w = static_cast<GtkWindowBackend*>(self);
                     // `core_.lock()` yields null once the core is gone. Returning TRUE tells
                     // WebKit that `receive_relay_message` takes charge of answering `reply`.
                     receive_relay_message(w->backend_, w->core_.lock(), value, reply);
                     return TRUE;
                   }),
                   this);

  // Later webviews share the first one's web process.
  WebKitWebView* related = backend_.first_view();
  // `related-view` is a construct-time property, so only the first webview is created without it
  // and is then recorded on the backend. The new view is a floating widget reference that
  // `gtk_container_add` below sinks into the window.
  view_ = WEBKIT_WEB_VIEW(related ? g_object_new(WEBKIT_TYPE_WEB_VIEW, "related-view", related, "user-content-manager",
                                                 content_, nullptr)
                                  : g_object_new(WEBKIT_TYPE_WEB_VIEW, "user-content-manager", content_, nullptr));
  if (!related) backend_.set_first_view(view_);

  window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  GtkWindow* win = GTK_WINDOW(window_);
  gtk_window_set_title(win, settings_.title.c_str());
  // `lround` rounds half away from zero, so an inner width of 799.5 becomes 800.
  gtk_window_set_default_size(win, static_cast<int>(std::lround(settings_.inner_size.width)),
                              static_cast<int>(std::lround(settings_.inner_size.height)));
  // A minimum size hint is only set when one is configured; otherwise GTK's own minimum applies.
  if (settings_.min_inner_size) {
    GdkGeometry hints{};
    hints.min_width = static_cast<int>(std::lround(settings_.min_inner_size->width));
    hints.min_height = static_cast<int>(std::lround(settings_.min_inner_size->height));
    gtk_window_set_geometry_hints(win, nullptr, &hints, GDK_HINT_MIN_SIZE);
  }
  gtk_window_set_resizable(win, settings_.resizable);
  gtk_window_set_decorated(win, settings_.decorations);
  gtk_window_set_keep_above(win, settings_.always_on_top);
  // `skip_taskbar` drives both the taskbar hint and the pager hint.
  gtk_window_set_skip_taskbar_hint(win, settings_.skip_taskbar);
  gtk_window_set_skip_pager_hint(win, settings_.skip_taskbar);
  // Sticking is only ever turned on here; a false setting does not unstick the window.
  if (settings_.visible_on_all_workspaces) gtk_window_stick(win);
  // The window keeps its own reference to the icon, so the reference from `pixbuf_of` is released.
  if (const auto& icon = backend_.core().context().default_window_icon) {
    if (GdkPixbuf* pixbuf = pixbuf_of(*icon)) {
      gtk_window_set_icon(win, pixbuf);
      g_object_unref(pixbuf);
    }
  }
  gtk_container_add(GTK_CONTAINER(window_), GTK_WIDGET(view_));

  // A TRUE return from `close_requested` stops GTK's default handler, so the window stays open.
  // FALSE lets GTK destroy it, which then fires `destroy`.
  g_signal_connect(window_, "delete-event", G_CALLBACK(+[](GtkWidget*, GdkEvent*, gpointer self) -> gboolean {
                     return static_cast<GtkWindowBackend*>(self)->close_requested();
                   }),
                   this);
  g_signal_connect(window_, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer self) {
                     static_cast<GtkWindowBackend*>(self)->on_destroyed();
                   }),
                   this);
  // The grab filter has to be in place before the focus handlers can rely on
  // `last_focus_change_was_grab`.
  watch_focus_grabs();
  g_signal_connect(window_, "focus-in-event", G_CALLBACK(+[](GtkWidget*, GdkEvent*, gpointer self) -> gboolean {
                     // Focus changes caused by a keyboard grab are not reported. Returning FALSE
                     // leaves GTK's own focus handling running.
                     if (!last_focus_change_was_grab()) static_cast<GtkWindowBackend*>(self)->focus_changed(true);
                     return FALSE;
                   }),
                   this);
  g_signal_connect(window_, "focus-out-event", G_CALLBACK(+[](GtkWidget*, GdkEvent*, gpointer self) -> gboolean {
                     if (!last_focus_change_was_grab()) static_cast<GtkWindowBackend*>(self)->focus_changed(false);
                     return FALSE;
                   }),
                   this);
  g_signal_connect(view_, "decide-policy",
                   G_CALLBACK(+[](WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                  gpointer self) -> gboolean {
                     // New-window actions are accepted here so that WebKit goes on to emit
                     // `create`.
                     if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
                       // Goes on to "create", where the new-window hook decides.
                       webkit_policy_decision_use(decision);
                       return TRUE;
                     }
                     // Response and other decision types return FALSE and get WebKit's default
                     // handling.
                     if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) return FALSE;
                     auto* nav = WEBKIT_NAVIGATION_POLICY_DECISION(decision);
                     WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(nav);
                     const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
                     // A navigation without a URI is checked as an empty string. If it is refused,
                     // it is ignored and TRUE marks the decision as handled.
                     if (!static_cast<GtkWindowBackend*>(self)->navigation_allowed(uri ? uri : "")) {
                       webkit_policy_decision_ignore(decision);
                       return TRUE;
                     }
                     return FALSE;
                   }),
                   this);
  g_signal_connect(view_, "create",
                   G_CALLBACK(+[](WebKitWebView*, WebKitNavigationAction* action, gpointer self) -> GtkWidget* {
                     const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
                     // A null widget from `on_create` tells WebKit that no new view was made.
                     return GTK_WIDGET(static_cast<GtkWindowBackend*>(self)->on_create(uri ? uri : ""));
                   }),
                   this);
  // Events other than started, committed and finished, such as redirects, are not forwarded.
  g_signal_connect(view_, "load-changed", G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent event, gpointer self) {
                     auto* w = static_cast<GtkWindowBackend*>(self);
                     if (event == WEBKIT_LOAD_STARTED) w->on_load_started();
                     if (event == WEBKIT_LOAD_COMMITTED) w->on_load_committed();
                     if (event == WEBKIT_LOAD_FINISHED) w->on_load_finished();
                   }),
                   this);
  // This completes a page-load start that `on_load_started` deferred.
  g_signal_connect(view_, "notify::uri", G_CALLBACK(+[](GObject*, GParamSpec*, gpointer self) {
                     static_cast<GtkWindowBackend*>(self)->on_uri_changed();
                   }),
                   this);

  // Showing the window does not show its child, so the view is shown on its own. A window created
  // hidden still loads its page.
  gtk_widget_show(GTK_WIDGET(view_));
  if (settings_.visible) gtk_widget_show(window_);
  webkit_web_view_load_uri(view_, first_url.c_str());
  return {};
}

// Visibility is read through `query` rather than directly from the calling thread.
Result<bool> GtkWindowBackend::is_visible() {
  return query<bool>(
      [](GtkWindowBackend& w) -> Result<bool> { return static_cast<bool>(gtk_widget_get_visible(w.window_)); });
}

Status GtkWindowBackend::show() {
  return command([](GtkWindowBackend& w) {
    // A position is only restored when the window is currently hidden and a position was recorded
    // by `hide`, `set_position` or `restore_state`.
    if (!gtk_widget_get_visible(w.window_) && w.hidden_at_) {
      // A window manager places a re-shown window anew: put it back first.
      gtk_window_move(GTK_WINDOW(w.window_), w.hidden_at_->first, w.hidden_at_->second);
    }
    gtk_widget_show(w.window_);
  });
}

Status GtkWindowBackend::hide() {
  return command([](GtkWindowBackend& w) {
    // The position is only captured while the window is visible, so hiding it twice keeps the
    // first position.
    if (gtk_widget_get_visible(w.window_)) {
      int x = 0, y = 0;
      gtk_window_get_position(GTK_WINDOW(w.window_), &x, &y);
      w.hidden_at_ = std::make_pair(x, y);
    }
    gtk_widget_hide(w.window_);
  });
}

Status GtkWindowBackend::unminimize() {
  return command([](GtkWindowBackend& w) { gtk_window_deiconify(GTK_WINDOW(w.window_)); });
}

Status GtkWindowBackend::set_focus() {
  return command([](GtkWindowBackend& w) {
    GdkWindow* gdk = gtk_widget_get_window(w.window_);
    // Without an X server timestamp the window manager may refuse the focus.
    guint32 time = gdk && GDK_IS_X11_WINDOW(gdk) ? gdk_x11_get_server_time(gdk) : GDK_CURRENT_TIME;
    gtk_window_present_with_time(GTK_WINDOW(w.window_), time);
  });
}

Status GtkWindowBackend::set_position(LogicalPosition p) {
  return command([p](GtkWindowBackend& w) {
    // For example, (10.6, -3.5) becomes (11, -4). The spot is also stored as `hidden_at_`, so a
    // hidden window that is shown later appears there.
    int x = static_cast<int>(std::lround(p.x)), y = static_cast<int>(std::lround(p.y));
    gtk_window_move(GTK_WINDOW(w.window_), x, y);
    w.hidden_at_ = std::make_pair(x, y);
  });
}

Status GtkWindowBackend::navigate(const std::string& url) {
  // Unlike the first URL, the URL is passed to WebKit unparsed and unchecked.
  return command([url](GtkWindowBackend& w) { webkit_web_view_load_uri(w.view_, url.c_str()); });
}

Status GtkWindowBackend::eval(const std::string& script) {
  return command([script](GtkWindowBackend& w) {
    // The script runs in the page's world with no callback, so its result and any error are
    // discarded.
    webkit_web_view_evaluate_javascript(w.view_, script.c_str(), static_cast<gssize>(script.size()), nullptr, nullptr,
                                        nullptr, nullptr, nullptr);
  });
}

Result<PhysicalPoint> GtkWindowBackend::cursor_position() {
  return main_thread_.call<Result<PhysicalPoint>>(
      []() -> Result<PhysicalPoint> {
        GdkDisplay* display = gdk_display_get_default();
        GdkSeat* seat = display ? gdk_display_get_default_seat(display) : nullptr;
        GdkDevice* pointer = seat ? gdk_seat_get_pointer(seat) : nullptr;
        if (!pointer) return make_error("no pointer device");
        int x = 0, y = 0;
        // The position is in logical screen coordinates and is scaled by the factor of the monitor
        // under the pointer. For example, (100, 50) on a scale-2 monitor gives (200, 100).
        gdk_device_get_position(pointer, nullptr, &x, &y);
        GdkMonitor* m = gdk_display_get_monitor_at_point(display, x, y);
        double s = m ? gdk_monitor_get_scale_factor(m) : 1;
        return PhysicalPoint{x * s, y * s};
      },
      make_error(kMainThreadGone));
}

// Scans the monitors in order and returns the first whose physical rectangle holds the point.
// Bounds are half-open, so for a monitor at x 0 with width 1920, x = 1920 falls on the next
// monitor. Only called through `main_thread_.call`.
std::optional<Monitor> GtkWindowBackend::monitor_at(double x, double y) {
  GdkDisplay* display = gdk_display_get_default();
  int n = display ? gdk_display_get_n_monitors(display) : 0;
  for (int i = 0; i < n; ++i) {
    Monitor m = monitor_of(gdk_display_get_monitor(display, i));
    if (x >= m.position.x && y >= m.position.y && x < double(m.position.x) + m.size.width &&
        y < double(m.position.y) + m.size.height)
      return m;
  }
  return std::nullopt;
}

Result<std::optional<Monitor>> GtkWindowBackend::monitor_from_point(double x, double y) {
  return main_thread_.call<Result<std::optional<Monitor>>>(
      [this, x, y]() -> Result<std::optional<Monitor>> { return monitor_at(x, y); }, make_error(kMainThreadGone));
}

Result<std::optional<Monitor>> GtkWindowBackend::current_monitor() {
  return query<std::optional<Monitor>>([](GtkWindowBackend& w) -> Result<std::optional<Monitor>> {
    GdkWindow* gdk = gtk_widget_get_window(w.window_);
    // An unrealized window has no GdkWindow and reports no monitor rather than an error.
    if (!gdk) return std::optional<Monitor>();
    GdkMonitor* m = gdk_display_get_monitor_at_window(gdk_display_get_default(), gdk);
    if (!m) return std::optional<Monitor>();
    return std::optional<Monitor>(monitor_of(m));
  });
}

Result<NativeHandle> GtkWindowBackend::native_handle() {
  return query<NativeHandle>([](GtkWindowBackend& w) -> Result<NativeHandle> {
    // Realizing creates the GdkWindow of a window that was never shown, so it has an XID to
    // return.
    gtk_widget_realize(w.window_);
    GdkWindow* gdk = gtk_widget_get_window(w.window_);
    if (!gdk || !GDK_IS_X11_WINDOW(gdk)) return make_error("the window has no X11 window");
    return NativeHandle{NativeHandle::Kind::x11, static_cast<std::uintptr_t>(gdk_x11_window_get_xid(gdk))};
  });
}

Status GtkWindowBackend::start_dragging() {
  return command([](GtkWindowBackend& w) {
    GdkSeat* seat = gdk_display_get_default_seat(gdk_display_get_default());
    GdkDevice* pointer = seat ? gdk_seat_get_pointer(seat) : nullptr;
    // Without a pointer device the drag is silently skipped.
    if (!pointer) return;
    int x = 0, y = 0;
    gdk_device_get_position(pointer, nullptr, &x, &y);
    // The drag is started as button 1 at the pointer's root position.
    gtk_window_begin_move_drag(GTK_WINDOW(w.window_), 1, x, y, GDK_CURRENT_TIME);
  });
}

void GtkWindowBackend::deliver_event(const std::string& event, const std::vector<EventId>& ids, const Json& payload) {
  Json message{{"event", event}, {"ids", ids}, {"payload", payload}};
  // The JSON is dumped compact, without escaping non-ASCII, and with invalid UTF-8 replaced
  // instead of throwing.
  std::string script =
      "__larkvaultDeliver(" + message.dump(-1, ' ', false, Json::error_handler_t::replace) + ");";
  static_cast<void>(command([script](GtkWindowBackend& w) {
    // This is evaluated in `kBridgeWorld`, unlike `eval`. The status from `command` is ignored.
    webkit_web_view_evaluate_javascript(w.view_, script.c_str(), static_cast<gssize>(script.size()), kBridgeWorld,
                                        nullptr, nullptr, nullptr, nullptr);
  }));
}

// Reads GTK directly instead of going through the queue. Logical values become physical pixels, so
// 800x600 at scale 2 is stored as 1600x1200. A negative size is clamped to 0.
Result<detail::SavedWindowState> GtkWindowBackend::capture_state() {
  if (!window_) return make_error(detail::kWindowClosed);
  GtkWindow* win = GTK_WINDOW(window_);
  int s = gtk_widget_get_scale_factor(window_);
  int w = 0, h = 0, x = 0, y = 0;
  gtk_window_get_size(win, &w, &h);
  gtk_window_get_position(win, &x, &y);
  bool visible = gtk_widget_get_visible(window_);
  // A hidden window reports where it will reappear rather than the position GTK gives.
  if (!visible && hidden_at_) std::tie(x, y) = *hidden_at_;
  GdkWindow* gdk = gtk_widget_get_window(window_);
  detail::SavedWindowState st;
  st.size = {static_cast<std::uint32_t>(std::max(w, 0) * s), static_cast<std::uint32_t>(std::max(h, 0) * s)};
  st.position = {x * s, y * s};
  st.maximized = gtk_window_is_maximized(win);
  st.visible = visible;
  st.decorated = gtk_window_get_decorated(win);
  st.fullscreen = gdk && (gdk_window_get_state(gdk) & GDK_WINDOW_STATE_FULLSCREEN);
  return st;
}

// Does the inverse of `capture_state` for each flag that is set. A scale of 0 is treated as 1, and
// integer division truncates, so a width of 1601 at scale 2 becomes 800. A zero stored size is
// skipped. Maximize and fullscreen are only ever applied, never undone.
void GtkWindowBackend::restore_state(const detail::SavedWindowState& st, unsigned flags) {
  if (!window_) return;
  GtkWindow* win = GTK_WINDOW(window_);
  int s = std::max(1, gtk_widget_get_scale_factor(window_));
  if ((flags & state_decorations)) gtk_window_set_decorated(win, st.decorated);
  if ((flags & state_size) && st.size.width > 0 && st.size.height > 0)
    gtk_window_resize(win, static_cast<int>(st.size.width) / s, static_cast<int>(st.size.height) / s);
  if (flags & state_position) {
    gtk_window_move(win, st.position.x / s, st.position.y / s);
    // The restored spot also becomes the return position of a hidden window.
    hidden_at_ = std::make_pair(st.position.x / s, st.position.y / s);
  }
  if ((flags & state_maximized) && st.maximized) gtk_window_maximize(win);
  if ((flags & state_fullscreen) && st.fullscreen) gtk_window_fullscreen(win);
  // Shows a window saved visible; never hides one.
  if ((flags & state_visible) && st.visible) {
    gtk_widget_show(window_);
    gtk_window_present(win);
  }
}

void GtkWindowBackend::on_destroyed() {
  // The pointers are cleared before the hook runs, so `is_open` reports false and the destructor
  // does not touch widgets GTK has already destroyed.
  window_ = nullptr;
  view_ = nullptr;
  destroyed();
}

WebKitWebView* GtkWindowBackend::on_create(const std::string& url) {
  // Any response other than `allow` returns null, and WebKit opens nothing.
  if (new_window_requested(url, NewWindowFeatures{}) != NewWindowResponse::allow) return nullptr;
  // The shell's popup: no bridge, no hooks of the app; closed with its page.
  WebKitUserContentManager* plain = webkit_user_content_manager_new();
  auto* popup = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "related-view", view_, "user-content-manager", plain,
                                             nullptr));
  // The popup keeps its own reference to the manager, so the local one is dropped right after
  // construction.
  g_object_unref(plain);
  GtkWidget* win = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(win), 800, 600);
  gtk_container_add(GTK_CONTAINER(win), GTK_WIDGET(popup));
  // The popup window is only shown once WebKit reports it is ready. This object does not track it;
  // it is destroyed when its page closes itself.
  g_signal_connect(popup, "ready-to-show", G_CALLBACK(+[](WebKitWebView* v, gpointer w) {
                     gtk_widget_show_all(GTK_WIDGET(w));
                     static_cast<void>(v);
                   }),
                   win);
  g_signal_connect(popup, "close", G_CALLBACK(+[](WebKitWebView*, gpointer w) { gtk_widget_destroy(GTK_WIDGET(w)); }),
                   win);
  return popup;
}

// At the start of a page-initiated load the view still reports the old URI;
// the new one arrives with notify::uri. The hook waits for it (or the commit).
void GtkWindowBackend::on_load_started() {
  // If the view's URI already differs from the last committed one, the start is reported now.
  // Otherwise it waits for `notify::uri` or the commit. For example, with `a` committed, a
  // page-initiated load of `b` first sees `a`, so it waits and then reports `b` from
  // `notify::uri`. A reload of `a` waits until the commit.
  const char* uri = webkit_web_view_get_uri(view_);
  std::string now = uri ? uri : "";
  if (now != committed_uri_) {
    start_pending_ = false;
    page_load(now, PageLoadPhase::started);
  } else {
    start_pending_ = true;
  }
}

void GtkWindowBackend::on_uri_changed() {
  // Nothing is reported unless a start is pending. `view_` is null after destroy.
  if (!start_pending_ || !view_) return;
  start_pending_ = false;
  const char* uri = webkit_web_view_get_uri(view_);
  page_load(uri ? uri : "", PageLoadPhase::started);
}

void GtkWindowBackend::on_load_committed() {
  const char* uri = webkit_web_view_get_uri(view_);
  // Flushing a pending start here guarantees the started phase is reported before the commit's
  // `new_document`.
  if (start_pending_) {
    start_pending_ = false;
    page_load(uri ? uri : "", PageLoadPhase::started);
  }
  // The URI of this commit is what the next `on_load_started` compares against.
  committed_uri_ = uri ? uri : "";
  new_document();
}

void GtkWindowBackend::on_load_finished() {
  // After destroy there is no view to read, so nothing is reported.
  if (!view_) return;
  const char* uri = webkit_web_view_get_uri(view_);
  page_load(uri ? uri : "", PageLoadPhase::finished);
}

}  // namespace lv::desktop::gtk
