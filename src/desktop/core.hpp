// The shell's platform-neutral core and the interfaces a backend (gtk/,
// fake/) implements. App code never includes this header.
#pragma once

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "base/result.hpp"
#include "desktop/app.hpp"
#include "desktop/app_builder.hpp"
#include "desktop/events.hpp"
#include "desktop/facilities.hpp"
#include "desktop/page_call.hpp"
#include "desktop/runtime.hpp"
#include "desktop/tray.hpp"
#include "desktop/unique_function.hpp"
#include "desktop/window.hpp"
#include "desktop/window_builder.hpp"

namespace lv::desktop::detail {

// What the window-state facility saves of one window.
struct SavedWindowState {
  PhysicalSize size;          // inner size
  PhysicalPosition position;  // outer position
  bool maximized = false;
  bool visible = true;
  bool decorated = true;
  bool fullscreen = false;
  friend bool operator==(const SavedWindowState&, const SavedWindowState&) = default;
};

// The sizes a window was built with (logical units): what a saved state that
// no longer fits falls back to.
struct BuiltSizes {
  LogicalSize inner_size;
  std::optional<LogicalSize> min_inner_size;
};

// One window of a backend. Callable from any thread: the backend marshals
// to its main thread where it must.
class WindowBackend {
 public:
  virtual ~WindowBackend() = default;
  virtual Result<bool> is_visible() = 0;
  virtual Status show() = 0;
  virtual Status hide() = 0;
  virtual Status unminimize() = 0;
  virtual Status set_focus() = 0;
  virtual Status set_position(LogicalPosition position) = 0;
  virtual Status navigate(const std::string& url) = 0;
  virtual Status eval(const std::string& script) = 0;
  virtual Result<PhysicalPoint> cursor_position() = 0;
  virtual Result<std::optional<Monitor>> monitor_from_point(double x, double y) = 0;
  virtual Result<std::optional<Monitor>> current_monitor() = 0;
  virtual Result<NativeHandle> native_handle() = 0;
  virtual Status start_dragging() = 0;
  // Hands an event to the page's listeners `ids` ({ event, id, payload } each).
  virtual void deliver_event(const std::string& event, const std::vector<EventId>& ids, const Json& payload) = 0;
  // Window state (main thread).
  virtual Result<SavedWindowState> capture_state() = 0;
  virtual void restore_state(const SavedWindowState& state, unsigned flags) = 0;
};

class AppCore;

// What the gate needs of a caller beyond its window.
struct GateView {
  std::string_view webview_label;
  CallOrigin origin;
};

// Sees every emit, whether anyone listens or not. Only the in-memory backend
// has a use for it (its tests read what was emitted); the shell's build takes
// it apart from the backend so that real backends need not know of it.
using EmitObserver = std::function<void(const std::string& event, const std::string* target, const Json& payload)>;

class Backend {
 public:
  virtual ~Backend() = default;
  void attach(AppCore* core) { core_ = core; }
  // Queues a task for the main thread; kMainThreadGone once the loop ended.
  virtual Status post(UniqueFunction<void()> task) = 0;
  virtual Result<std::shared_ptr<WindowBackend>> create_window(const WindowSettings& settings,
                                                               const Window& window) = 0;
  virtual Status create_tray(TraySettings settings) = 0;
  // The platform's facilities (single instance, opener, dialogs, launch at
  // login, global shortcut); they manage their faces in the app's state.
  virtual Status setup_facility(const FacilityConfig& config) = 0;
  // Runs the event loop: calls core.loop_started() at its first event and
  // returns the exit code once core.exit() was asked for.
  virtual int run_loop() = 0;
  virtual void quit_loop() = 0;
  // The directory for the application's configuration (window state).
  virtual std::string config_dir() = 0;

 protected:
  AppCore* core_ = nullptr;  // owns the backend
};

class WindowCore {
 public:
  WindowCore(std::string label, std::weak_ptr<AppCore> app) : label_(std::move(label)), app_(std::move(app)) {}

  const std::string& label() const { return label_; }
  std::shared_ptr<AppCore> app() const { return app_.lock(); }
  WindowBackend& backend() const { return *backend_; }
  void set_backend(std::shared_ptr<WindowBackend> b) { backend_ = std::move(b); }

  void add_hook(WindowEventHook hook);
  void clear_hooks();
  // Runs the hooks (main thread); gives whether a close was refused.
  bool dispatch_event(const WindowEvent& event);

  // The page's event listeners (reset when a new document starts).
  EventId add_page_listener(std::string event, EventId id);
  void remove_page_listener(EventId id);
  void clear_page_listeners();
  std::vector<EventId> page_listeners_of(const std::string& event) const;

 private:
  std::string label_;
  std::weak_ptr<AppCore> app_;
  std::shared_ptr<WindowBackend> backend_;
  mutable std::mutex mutex_;
  std::vector<WindowEventHook> hooks_;
  std::map<EventId, std::string> page_listeners_;
};

class AppCore : public std::enable_shared_from_this<AppCore> {
 public:
  AppCore(ShellContext context, std::shared_ptr<StateRegistry> states, PageCommandHandler handler, SetupHook setup);
  ~AppCore();

  // Wiring, before anything runs.
  void set_backend(std::unique_ptr<Backend> backend) {
    backend_ = std::move(backend);
    backend_->attach(this);
  }
  Backend& backend() { return *backend_; }
  void observe_emits(EmitObserver observer) { emit_observer_ = std::move(observer); }
  Status setup_facilities(const std::vector<FacilityConfig>& facilities);

  AppHandle handle() { return AppHandle(shared_from_this()); }
  const ShellContext& context() const { return context_; }
  StateRegistry& states() { return *states_; }
  Runtime& runtime() { return *runtime_; }

  // Windows.
  Result<Window> create_window(WindowSettings settings);
  std::optional<Window> find_window(std::string_view label) const;
  std::vector<Window> windows() const;
  // A window that was closed for good.
  void forget_window(const std::string& label);

  // Events.
  Status emit(std::string_view event, const Json& payload, const std::string* target);
  Result<EventId> listen(std::string_view event, EventHandler handler);
  void unlisten(EventId id);
  EventId next_event_id() { return ++last_event_id_; }

  // A decoded page call from the bridge core (main thread): the gate, then
  // the shell's own facility commands or the application's handler.
  void handle_page_call(PageCall call, const GateView& caller);

  // Life cycle.
  Status run_on_main(UniqueFunction<void()> task) { return backend_->post(std::move(task)); }
  int run(RunEventHandler on_event);
  void loop_started();  // the backend's first event: the setup hook
  void exit(int code);
  int exit_code() const { return exit_code_.load(); }

  // Drops the tasks, windows, listeners, handlers and managed state, which
  // may hold the application: a test's shell goes away without leaks.
  void teardown();

 private:
  void serve_facility_command(PageCall& call, const CommandTarget& target);
  void serve_event_command(PageCall& call, const CommandTarget& target);
  void save_window_state();
  void restore_window_state(const Window& window, const WindowSettings& settings);
  SavedWindowState usable_state(const Window& window, const SavedWindowState& state) const;

  ShellContext context_;
  std::shared_ptr<StateRegistry> states_;
  PageCommandHandler page_handler_;
  SetupHook setup_;
  RunEventHandler on_run_event_;
  std::unique_ptr<Runtime> runtime_;
  std::unique_ptr<Backend> backend_;
  EmitObserver emit_observer_;  // set before anything runs, then only read

  mutable std::mutex mutex_;
  std::map<std::string, std::shared_ptr<WindowCore>, std::less<>> windows_;
  std::vector<std::shared_ptr<WindowCore>> window_order_;
  struct AppListener {
    EventId id;
    std::string event;
    std::shared_ptr<EventHandler> handler;
  };
  std::vector<AppListener> listeners_;
  std::atomic<EventId> last_event_id_{0};
  std::atomic<int> exit_code_{0};
  bool started_ = false;  // the setup hook succeeded (main thread)
  std::optional<WindowStateConfig> window_state_;
  std::map<std::string, SavedWindowState> saved_states_;
  std::map<std::string, BuiltSizes> built_sizes_;
};

// The shell's build over a given backend (each backend's entry point uses it).
Result<Application> build_application(AppBuilder&& builder, ShellContext context,
                                       std::unique_ptr<Backend> backend, EmitObserver observe_emits = {});

}  // namespace lv::desktop::detail
