/*
 * Implements the shell's platform-neutral application core. It keeps the windows, the application
 * event listeners and the life cycle between the build, the event loop and teardown, and leaves
 * the platform work to the attached Backend and each window's WindowBackend. The window and
 * listener tables are guarded by one mutex, and handlers and backends are always called after that
 * lock is released. The window-state facility reads saved states when facilities are set up, fits
 * each restored or captured state to the current monitors, and writes the states back when the
 * loop ends.
 */
#include <algorithm>
#include <cstdio>

#include "desktop/core.hpp"
#include "desktop/deep_link.hpp"
#include "desktop/window_state.hpp"
#include "desktop/window_state_fit.hpp"

namespace lv::desktop::detail {

AppCore::AppCore(ShellContext context, std::shared_ptr<StateRegistry> states, PageCommandHandler handler,
                 SetupHook setup)
    : context_(std::move(context)),
      states_(std::move(states)),
      page_handler_(std::move(handler)),
      setup_(std::move(setup)),
      runtime_(std::make_unique<Runtime>()) {}

AppCore::~AppCore() = default;

// Handles the configs in the given order. Deep link, updater and window state are served here;
// every other kind goes to the backend, and the first backend failure returns at once, so later
// facilities are left unset.
Status AppCore::setup_facilities(const std::vector<FacilityConfig>& facilities) {
  for (const auto& config : facilities) {
    if (std::holds_alternative<DeepLinkConfig>(config)) {
      auto facility = std::make_shared<DeepLinkFacility>(weak_from_this(), deep_link_schemes(context_.facility_config));
      states_->put<DeepLink>(facility);
      // The process's own arguments, once, while the shell is built.
      facility->handle_cli_arguments(context_.args);
    } else if (std::holds_alternative<UpdaterConfig>(config)) {
      // With no "updater" entry, the registration gets an empty JSON object and still carries the
      // application version.
      auto it = context_.facility_config.find("updater");
      states_->put(std::make_shared<UpdaterRegistration>(UpdaterRegistration{
          it == context_.facility_config.end() ? Json::object() : *it, context_.version}));
    } else if (const auto* ws = std::get_if<WindowStateConfig>(&config)) {
      window_state_ = *ws;
      // Loaded once, here, so each later create_window can restore its window from these states.
      saved_states_ = read_window_states(backend_->config_dir() + "/" + ws->filename);
    } else if (auto s = backend_->setup_facility(config); !s) {
      return s;
    }
  }
  return {};
}

Result<Window> AppCore::create_window(WindowSettings settings) {
  // The label is the key of both window tables and of the saved window states.
  if (settings.label.empty()) return make_error("a window needs a label");
  auto core = std::make_shared<WindowCore>(settings.label, weak_from_this());
  {
    std::lock_guard lock(mutex_);
    // The label is reserved under the lock before the backend builds anything, so two concurrent
    // creations with one label cannot both succeed.
    if (windows_.count(settings.label)) return make_error("a window labelled \"" + settings.label + "\" exists");
    windows_.emplace(settings.label, core);
    window_order_.push_back(core);
  }
  Window window(core);
  auto backend = backend_->create_window(settings, window);
  // Rolls back the reservation, so a failed creation leaves no entry that would block a later
  // attempt with the same label.
  if (!backend) {
    std::lock_guard lock(mutex_);
    windows_.erase(settings.label);
    window_order_.erase(std::find(window_order_.begin(), window_order_.end(), core));
    return backend.error();
  }
  core->set_backend(std::move(*backend));
  // Runs only after set_backend, because restoring goes through the window's backend.
  restore_window_state(window, settings);
  return window;
}

std::optional<Window> AppCore::find_window(std::string_view label) const {
  std::lock_guard lock(mutex_);
  auto it = windows_.find(label);
  if (it == windows_.end()) return std::nullopt;
  return Window(it->second);
}

std::vector<Window> AppCore::windows() const {
  std::lock_guard lock(mutex_);
  std::vector<Window> out;
  for (const auto& w : window_order_) out.emplace_back(w);
  return out;
}

void AppCore::forget_window(const std::string& label) {
  std::shared_ptr<WindowCore> gone;  // released outside the lock
  // The guard is declared after `gone`, so it unlocks first and the last reference to the window
  // core is dropped outside the lock.
  std::lock_guard lock(mutex_);
  auto it = windows_.find(label);
  if (it == windows_.end()) return;
  gone = it->second;
  windows_.erase(it);
  window_order_.erase(std::find(window_order_.begin(), window_order_.end(), gone));
}

// A null `target` reaches the application listeners and every window; a target reaches only the
// windows with that label and skips the application listeners entirely.
Status AppCore::emit(std::string_view event, const Json& payload, const std::string* target) {
  if (!is_valid_event_name(event)) return make_error("invalid event name \"" + std::string(event) + "\"");
  std::string name(event);
  if (emit_observer_) emit_observer_(name, target, payload);
  // The handlers and windows are copied under the lock and called after it is released. A handler
  // may then call listen, unlisten or emit without deadlocking, and the shared_ptr keeps a handler
  // alive if it is unlistened during its own call.
  std::vector<std::pair<EventId, std::shared_ptr<EventHandler>>> handlers;
  std::vector<std::shared_ptr<WindowCore>> windows;
  {
    std::lock_guard lock(mutex_);
    if (!target) {
      for (const auto& l : listeners_)
        if (l.event == name) handlers.emplace_back(l.id, l.handler);
    }
    for (const auto& w : window_order_)
      if (!target || w->label() == *target) windows.push_back(w);
  }
  for (auto& [id, handler] : handlers) (*handler)(Event{id, name, payload});
  for (auto& w : windows) {
    // Only windows whose page listens to this event get a delivery, with the ids of those page
    // listeners.
    auto ids = w->page_listeners_of(name);
    if (!ids.empty()) w->backend().deliver_event(name, ids, payload);
  }
  return {};
}

Result<EventId> AppCore::listen(std::string_view event, EventHandler handler) {
  if (!is_valid_event_name(event)) return make_error("invalid event name \"" + std::string(event) + "\"");
  // Ids come from one atomic counter shared with page listeners, so an id is unique across both
  // kinds.
  EventId id = next_event_id();
  std::lock_guard lock(mutex_);
  listeners_.push_back({id, std::string(event), std::make_shared<EventHandler>(std::move(handler))});
  return id;
}

void AppCore::unlisten(EventId id) {
  std::lock_guard lock(mutex_);
  listeners_.erase(std::remove_if(listeners_.begin(), listeners_.end(), [&](const auto& l) { return l.id == id; }),
                   listeners_.end());
}

int AppCore::run(RunEventHandler on_event) {
  on_run_event_ = std::move(on_event);
  int code = backend_->run_loop();
  // A start-up that failed leaves the state saved by the last run as it was.
  if (started_) save_window_state();
  if (on_run_event_) on_run_event_(handle(), RunEvent{RunEvent::Kind::exit, code});
  return code;
}

void AppCore::loop_started() {
  if (setup_) {
    // The hook is moved out and cleared, so it runs at most once even if the loop starts again; a
    // moved-from std::function is not guaranteed to be empty.
    auto hook = std::move(setup_);
    setup_ = nullptr;
    if (auto s = hook(handle()); !s) {
      std::fprintf(stderr, "Failed to setup app: %s\n", s.error().message.c_str());
      // exit() only asks the loop to quit. Returning here leaves started_ false, so run() saves no
      // window state and no ready event is sent.
      exit(101);
      return;
    }
  }
  started_ = true;
  if (on_run_event_) on_run_event_(handle(), RunEvent{RunEvent::Kind::ready, 0});
}

void AppCore::exit(int code) {
  exit_code_.store(code);
  backend_->quit_loop();
}

void AppCore::teardown() {
  // The runtime is stopped first, so no task runs while the tables are dismantled.
  runtime_->shutdown();
  std::vector<std::shared_ptr<WindowCore>> windows;
  std::vector<AppListener> listeners;
  PageCommandHandler handler;
  SetupHook setup;
  {
    std::lock_guard lock(mutex_);
    windows.swap(window_order_);
    windows_.clear();
    listeners.swap(listeners_);
    handler.swap(page_handler_);
    setup.swap(setup_);
  }
  for (auto& w : windows) w->clear_hooks();
  on_run_event_ = nullptr;
  states_->clear();
}

void AppCore::restore_window_state(const Window& window, const WindowSettings& settings) {
  if (!window_state_) return;
  const auto& deny = window_state_->denylist;
  if (std::find(deny.begin(), deny.end(), window.label()) != deny.end()) return;
  std::optional<SavedWindowState> state;
  {
    std::lock_guard lock(mutex_);
    // The built sizes are recorded even when nothing was saved, because usable_state also uses
    // them when it fits the state captured at exit.
    built_sizes_[window.label()] = {settings.inner_size, settings.min_inner_size};
    if (auto it = saved_states_.find(window.label()); it != saved_states_.end()) state = it->second;
  }
  if (!state) return;
  // What is restored is what gets written back when the window's own state
  // cannot be read at exit.
  SavedWindowState usable = usable_state(window, *state);
  {
    std::lock_guard lock(mutex_);
    saved_states_[window.label()] = usable;
  }
  window.core()->backend().restore_state(usable, window_state_->flags);
}

// Fits a saved state to the monitors the window's backend reports now. A failed monitor query
// counts as no monitor. A window with no recorded built sizes gets a default-constructed
// BuiltSizes.
SavedWindowState AppCore::usable_state(const Window& window, const SavedWindowState& state) const {
  WindowBackend& backend = window.core()->backend();
  auto monitor_at = [&backend](PhysicalPoint p) -> std::optional<Monitor> {
    auto m = backend.monitor_from_point(p.x, p.y);
    return m ? *m : std::nullopt;
  };
  // Somewhere to centre a window that fits nowhere: its own monitor, the
  // cursor's, or the one at the screen's origin.
  std::optional<Monitor> fallback;
  // A successful query may still give no monitor; the cursor and the origin are tried only while
  // fallback is still empty.
  if (auto m = backend.current_monitor(); m) fallback = *m;
  if (auto cursor = backend.cursor_position(); !fallback && cursor) fallback = monitor_at(*cursor);
  if (!fallback) fallback = monitor_at({0, 0});
  BuiltSizes built;
  {
    std::lock_guard lock(mutex_);
    if (auto it = built_sizes_.find(window.label()); it != built_sizes_.end()) built = it->second;
  }
  return fit_window_state(state, built, monitor_at, fallback);
}

void AppCore::save_window_state() {
  if (!window_state_) return;
  const auto& deny = window_state_->denylist;
  // Starts from the saved states, so windows that are closed or whose state cannot be captured
  // keep the entry they already had.
  WindowStates states;
  {
    std::lock_guard lock(mutex_);
    states = saved_states_;
  }
  for (const auto& w : windows()) {
    if (std::find(deny.begin(), deny.end(), w.label()) != deny.end()) continue;
    // Never written back larger than the screens or off them.
    if (auto s = w.core()->backend().capture_state()) states[w.label()] = usable_state(w, *s);
  }
  auto path = backend_->config_dir() + "/" + window_state_->filename;
  // A failed write is only reported; the exit code is unaffected.
  if (auto s = write_window_states(path, states); !s)
    std::fprintf(stderr, "window state not saved: %s\n", s.error().message.c_str());
}

}  // namespace lv::desktop::detail
