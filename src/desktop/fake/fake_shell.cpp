/*
 * Implements the in-memory test shell. One shared State, guarded by its single mutex, backs the
 * fake backend, every fake window and each fake facility: what the application does is recorded
 * there, and what the system answers is read from there. Tasks posted to the main thread wait in
 * State's queue until pump(), pump_until() or the loop drains them; once the queue is marked
 * ended, posts fail. build() sets the core pointer and application handle that start(), app() and
 * the input methods rely on. Handlers and hooks are copied under the lock and called after it is
 * released, so they may call back into the shell.
 */
#include "desktop/fake/fake_shell.hpp"

#include <atomic>
#include <filesystem>
#include <stdexcept>

#include "base/base64.hpp"
#include "base/utf8_path.hpp"
#include "desktop/accelerator.hpp"
#include "desktop/page_bridge.hpp"

namespace lv::desktop::fake {

struct Shell::State {
  mutable std::mutex mutex;
  // Notified by post() and by invoke()'s responder; pump_until() is the only waiter.
  std::condition_variable wake;  // a task was queued or a call answered
  std::deque<UniqueFunction<void()>> queue;
  // Shared by start() and run_loop(), so loop_started() runs once whichever comes first.
  bool started = false;
  // Set by quit_loop() or when run_loop() drains the queue; from then on post() fails and pumping
  // runs nothing.
  bool ended = false;
  std::optional<int> exit_code;
  // Not owning; set by build() from the application handle the shell keeps.
  detail::AppCore* core = nullptr;

  std::map<std::string, FakeWindowState> windows;
  std::vector<WindowOp> ops;
  std::vector<EmitRecord> emits;
  std::vector<PageDelivery> deliveries;
  std::vector<std::string> opened;
  std::vector<MessageDialog> dialogs;
  std::vector<std::string> shortcuts;
  std::optional<TraySettings> tray;

  // Defaults to the origin; set_cursor(nullopt) makes cursor_position() fail.
  std::optional<PhysicalPoint> cursor = PhysicalPoint{0, 0};
  std::vector<Monitor> monitors;
  std::optional<Error> monitor_error;
  // Window label to the error text its build fails with.
  std::map<std::string, std::string> window_build_failures;
  std::optional<std::string> tray_failure;
  Status opener_result;
  // Every dialog gets this answer until a test changes it; the default is the confirm button not
  // pressed.
  Result<bool> dialog_answer = false;
  // Accelerator text to the error its registration fails with.
  std::map<std::string, std::string> taken_shortcuts;
  std::optional<Error> autostart_error;
  bool autostart = false;
  std::string config_dir;
  std::string own_temp_dir;  // removed with the shell

  SingleInstanceCallback single_instance;
  ShortcutHandler shortcut_handler;

  // For operations that touch no window state; the others push under the lock they already hold.
  void record(WindowOp op) {
    std::lock_guard lock(mutex);
    ops.push_back(std::move(op));
  }
};

namespace {

using StatePtr = std::shared_ptr<Shell::State>;

// Reads and changes the window's entry in State by label; the entry must exist, because each
// lookup uses at(), which throws for a missing label.
class FakeWindow final : public detail::WindowBackend {
 public:
  FakeWindow(StatePtr s, std::string label) : s_(std::move(s)), label_(std::move(label)) {}

  Result<bool> is_visible() override {
    std::lock_guard lock(s_->mutex);
    auto& w = s_->windows.at(label_);
    // A configured error wins over the stored flag.
    if (w.visibility_error) return *w.visibility_error;
    return w.visible;
  }
  Status show() override {
    return change("show", [](FakeWindowState& w) { w.visible = true; });
  }
  Status hide() override {
    return change("hide", [](FakeWindowState& w) { w.visible = false; });
  }
  Status unminimize() override {
    return change("unminimize", [](FakeWindowState& w) { w.minimized = false; });
  }
  Status set_focus() override {
    return change("set_focus", [](FakeWindowState& w) { w.focused = true; });
  }
  Status set_position(LogicalPosition p) override {
    std::lock_guard lock(s_->mutex);
    s_->windows.at(label_).position = p;
    // Only this operation fills the record's position.
    s_->ops.push_back({label_, "set_position", {}, p});
    return {};
  }
  Status navigate(const std::string& url) override {
    std::lock_guard lock(s_->mutex);
    s_->windows.at(label_).url = url;
    s_->ops.push_back({label_, "navigate", url, std::nullopt});
    return {};
  }
  Status eval(const std::string& script) override {
    // The script is recorded and not run; the window's state does not change.
    s_->record({label_, "eval", script, std::nullopt});
    return {};
  }
  Result<PhysicalPoint> cursor_position() override {
    std::lock_guard lock(s_->mutex);
    if (!s_->cursor) return make_error("cursor position unavailable");
    return *s_->cursor;
  }
  Result<std::optional<Monitor>> monitor_from_point(double x, double y) override {
    std::lock_guard lock(s_->mutex);
    for (const auto& m : s_->monitors) {
      double left = m.position.x, top = m.position.y;
      // Half-open bounds: for a monitor at (0,0) sized 1920x1080, x=1920 falls outside it. The
      // first listed monitor that contains the point wins, and none gives an empty optional rather
      // than an error.
      if (x >= left && y >= top && x < left + m.size.width && y < top + m.size.height)
        return std::optional<Monitor>(m);
    }
    return std::optional<Monitor>();
  }
  Result<std::optional<Monitor>> current_monitor() override {
    std::lock_guard lock(s_->mutex);
    return s_->windows.at(label_).current_monitor;
  }
  Result<NativeHandle> native_handle() override {
    // Derived from the label alone, so the same label always gives the same value.
    return NativeHandle{NativeHandle::Kind::other, std::hash<std::string>{}(label_)};
  }
  Status start_dragging() override {
    s_->record({label_, "start_dragging", {}, std::nullopt});
    return {};
  }
  void deliver_event(const std::string& event, const std::vector<EventId>& ids, const Json& payload) override {
    std::lock_guard lock(s_->mutex);
    s_->deliveries.push_back({label_, event, ids, payload});
  }
  Result<detail::SavedWindowState> capture_state() override {
    std::lock_guard lock(s_->mutex);
    auto& w = s_->windows.at(label_);
    // The state a test set, except that visibility reflects the window's live flag.
    auto saved = w.saved;
    saved.visible = w.visible;
    return saved;
  }
  void restore_state(const detail::SavedWindowState& state, unsigned flags) override {
    std::lock_guard lock(s_->mutex);
    auto& w = s_->windows.at(label_);
    w.saved = state;
    s_->ops.push_back({label_, "restore_state", {}, std::nullopt});
    // Restoring shows a window saved visible and never hides one.
    if ((flags & state_visible) && state.visible) {
      w.visible = true;
      w.focused = true;
    }
  }

 private:
  // Applies `f` and records `op` under one lock, so the state change and its record are never seen
  // apart.
  template <class F>
  Status change(const char* op, F f) {
    std::lock_guard lock(s_->mutex);
    f(s_->windows.at(label_));
    s_->ops.push_back({label_, op, {}, std::nullopt});
    return {};
  }
  StatePtr s_;
  std::string label_;
};

class FakeOpener final : public Opener {
 public:
  explicit FakeOpener(StatePtr s) : s_(std::move(s)) {}
  Status open_url(const std::string& url) override {
    std::lock_guard lock(s_->mutex);
    s_->opened.push_back(url);
    // The URL is recorded even when the configured result is an error.
    return s_->opener_result;
  }

 private:
  StatePtr s_;
};

class FakeDialogs final : public Dialogs {
 public:
  explicit FakeDialogs(StatePtr s) : s_(std::move(s)) {}
  Result<bool> blocking_show(const MessageDialog& dialog) override {
    std::lock_guard lock(s_->mutex);
    // Recorded before answering, whatever the configured answer is.
    s_->dialogs.push_back(dialog);
    return s_->dialog_answer;
  }

 private:
  StatePtr s_;
};

class FakeAutostart final : public Autostart {
 public:
  explicit FakeAutostart(StatePtr s) : s_(std::move(s)) {}
  Status enable() override { return set(true); }
  Status disable() override { return set(false); }
  Result<bool> is_enabled() override {
    std::lock_guard lock(s_->mutex);
    // A configured error fails both reads and changes, and a failed change leaves the flag as it
    // was.
    if (s_->autostart_error) return *s_->autostart_error;
    return s_->autostart;
  }

 private:
  Status set(bool on) {
    std::lock_guard lock(s_->mutex);
    if (s_->autostart_error) return *s_->autostart_error;
    s_->autostart = on;
    return {};
  }
  StatePtr s_;
};

class FakeShortcuts final : public GlobalShortcut {
 public:
  explicit FakeShortcuts(StatePtr s) : s_(std::move(s)) {}
  Status register_shortcut(const std::string& accelerator) override {
    // Parsing happens before the lock is taken; an unparsable text is neither recorded nor checked
    // against taken keys.
    if (auto parsed = parse_accelerator(accelerator); !parsed) return parsed.error();
    std::lock_guard lock(s_->mutex);
    if (auto it = s_->taken_shortcuts.find(accelerator); it != s_->taken_shortcuts.end())
      return make_error(it->second);
    // Registering the same text again adds a second entry; press_shortcut() then reports the later
    // one's id.
    s_->shortcuts.push_back(accelerator);
    return {};
  }

 private:
  StatePtr s_;
};

class FakeBackend final : public detail::Backend {
 public:
  explicit FakeBackend(StatePtr s) : s_(std::move(s)) {}

  Status post(UniqueFunction<void()> task) override {
    std::lock_guard lock(s_->mutex);
    // After the loop ends the task is refused and released here, not queued.
    if (s_->ended) return make_error(kMainThreadGone);
    s_->queue.push_back(std::move(task));
    s_->wake.notify_all();
    return {};
  }

  Result<std::shared_ptr<detail::WindowBackend>> create_window(const WindowSettings& settings,
                                                               const Window&) override {
    std::lock_guard lock(s_->mutex);
    // A configured failure is checked first, so nothing is recorded for that label.
    if (auto it = s_->window_build_failures.find(settings.label); it != s_->window_build_failures.end())
      return make_error(it->second);
    FakeWindowState w;
    w.visible = settings.visible;
    // A window built visible also starts focused.
    w.focused = settings.visible;
    w.url = settings.url.value;
    w.settings = settings;
    // A second window with the same label replaces the earlier entry.
    s_->windows[settings.label] = std::move(w);
    return std::shared_ptr<detail::WindowBackend>(std::make_shared<FakeWindow>(s_, settings.label));
  }

  Status create_tray(TraySettings settings) override {
    std::lock_guard lock(s_->mutex);
    if (s_->tray_failure) return make_error(*s_->tray_failure);
    // Only one tray icon: a second create fails until the shell is destroyed.
    if (s_->tray) return make_error("a tray icon exists");
    s_->tray = std::move(settings);
    return {};
  }

  Status setup_facility(const FacilityConfig& config) override {
    // Opener, dialogs, autostart and shortcut fakes go into the core's managed state.
    // Single-instance and shortcut callbacks are kept in State for the input methods. Every other
    // config returns success without doing anything here.
    auto& states = core_->states();
    if (const auto* si = std::get_if<SingleInstanceConfig>(&config)) {
      std::lock_guard lock(s_->mutex);
      s_->single_instance = si->callback;
    } else if (std::holds_alternative<OpenerConfig>(config)) {
      states.put<Opener>(std::make_shared<FakeOpener>(s_));
    } else if (std::holds_alternative<DialogConfig>(config)) {
      states.put<Dialogs>(std::make_shared<FakeDialogs>(s_));
    } else if (std::holds_alternative<AutostartConfig>(config)) {
      states.put<Autostart>(std::make_shared<FakeAutostart>(s_));
    } else if (const auto* gs = std::get_if<GlobalShortcutConfig>(&config)) {
      {
        std::lock_guard lock(s_->mutex);
        s_->shortcut_handler = gs->handler;
      }
      states.put<GlobalShortcut>(std::make_shared<FakeShortcuts>(s_));
    }
    return {};
  }

  int run_loop() override {
    bool start = false;
    {
      std::lock_guard lock(s_->mutex);
      start = !s_->started;
      s_->started = true;
    }
    // Called outside the lock, because the setup hook it runs may post tasks.
    if (start) core_->loop_started();
    for (;;) {
      UniqueFunction<void()> task;
      {
        std::lock_guard lock(s_->mutex);
        // Each task runs outside the lock, so it can post more; those run in this same loop. The
        // loop stops when the queue empties or a task quits.
        if (s_->ended || s_->queue.empty()) break;
        task = std::move(s_->queue.front());
        s_->queue.pop_front();
      }
      task();
    }
    // Declared before the lock guard, so the dropped tasks are destroyed after the mutex is
    // released. Their captures may then take the lock again without deadlock.
    std::deque<UniqueFunction<void()>> dropped;
    std::lock_guard lock(s_->mutex);
    s_->ended = true;
    dropped.swap(s_->queue);
    // 0 when quit_loop() never ran.
    return s_->exit_code.value_or(0);
  }

  void quit_loop() override {
    std::deque<UniqueFunction<void()>> dropped;  // released outside the lock
    std::lock_guard lock(s_->mutex);
    // The core's exit code is taken now, which exit_code() reports even before the loop returns.
    s_->exit_code = core_->exit_code();
    s_->ended = true;
    dropped.swap(s_->queue);
    s_->wake.notify_all();
  }

  std::string config_dir() override {
    std::lock_guard lock(s_->mutex);
    return s_->config_dir;
  }

 private:
  StatePtr s_;
};

std::string fresh_temp_dir() {
  // The steady-clock count plus a process-wide counter keeps the directories of shells built in
  // one process distinct.
  static std::atomic<unsigned> counter{0};
  auto dir = std::filesystem::temp_directory_path() /
             ("lv-fake-shell-" + std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()) + "-" +
              std::to_string(counter++));
  return utf8_from_path(dir);
}

}  // namespace

Shell::Shell() : state_(std::make_shared<State>()) {
  state_->own_temp_dir = fresh_temp_dir();
  state_->config_dir = state_->own_temp_dir;
}

Shell::~Shell() {
  // Tasks, hooks and handlers may hold the application: drop them.
  if (app_) app_->core()->teardown();
  std::deque<UniqueFunction<void()>> queue;
  std::map<std::string, FakeWindowState> windows;
  std::optional<TraySettings> tray;
  {
    std::lock_guard lock(state_->mutex);
    queue.swap(state_->queue);
    windows.swap(state_->windows);
    tray.swap(state_->tray);
    state_->single_instance = nullptr;
    state_->shortcut_handler = nullptr;
  }
  std::error_code ec;
  // The error code absorbs a failed removal, so the destructor never throws for it.
  std::filesystem::remove_all(path_from_utf8(state_->own_temp_dir), ec);
}

ShellContext Shell::context() const {
  ShellContext c;
  c.product_name = "Larkvault";
  c.version = "1.0.10";
  c.identifier = "test.fake.shell.desktop";
  // Admits any command whose name split_command_name accepts.
  c.gate = [](const GateCall& call) -> Result<CommandTarget> { return split_command_name(call.command); };
  // Only the program path, so the deep-link facility's argument handling does nothing with these
  // arguments.
  c.args = {"larkvault"};
  return c;
}

Result<Application> Shell::build(AppBuilder&& builder, ShellContext context) {
  if (app_) return make_error("the fake shell is built already");
  auto backend = std::make_unique<FakeBackend>(state_);
  // Captures State by shared pointer; the target pointer is copied into the record when given and
  // null means a broadcast.
  auto record_emit = [s = state_](const std::string& event, const std::string* target, const Json& payload) {
    std::lock_guard lock(s->mutex);
    s->emits.push_back({event, target ? std::optional<std::string>(*target) : std::nullopt, payload});
  };
  auto app = detail::build_application(std::move(builder), std::move(context), std::move(backend), record_emit);
  // The handle is kept only on success, so a failed build can be retried, but a successful one
  // makes any later build fail.
  if (app) {
    app_ = app->handle();
    state_->core = app_->core().get();
  }
  return app;
}

AppHandle Shell::app() const {
  if (!app_) throw std::logic_error("the fake shell is not built");
  return *app_;
}

void Shell::start() {
  {
    std::lock_guard lock(state_->mutex);
    if (state_->started) return;
    state_->started = true;
  }
  // Runs the setup hook on the test's thread once; a later run_loop() skips it through the shared
  // flag.
  state_->core->loop_started();
}

std::size_t Shell::pump() {
  std::size_t ran = 0;
  for (;;) {
    UniqueFunction<void()> task;
    {
      std::lock_guard lock(state_->mutex);
      // Same draining rule as run_loop(), without marking the queue ended: unlike the real loop,
      // the test can keep pumping later.
      if (state_->ended || state_->queue.empty()) return ran;
      task = std::move(state_->queue.front());
      state_->queue.pop_front();
    }
    task();
    ++ran;
  }
}

bool Shell::pump_until(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
  auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    pump();
    if (done()) return true;
    std::unique_lock lock(state_->mutex);
    // Woken by a queued task or an answer; re-check either way.
    if (state_->queue.empty() || state_->ended) {
      if (state_->wake.wait_until(lock, deadline) == std::cv_status::timeout) {
        lock.unlock();
        // One last pump on timeout catches a task posted just before the deadline.
        pump();
        return done();
      }
    }
  }
}

int Shell::finish_loop() { return state_->core->run(nullptr); }

std::optional<int> Shell::exit_code() const {
  std::lock_guard lock(state_->mutex);
  return state_->exit_code;
}

std::optional<Answer> Shell::invoke(const std::string& window, const std::string& command, const Payload& payload,
                                    std::string_view page_url, std::chrono::milliseconds timeout) {
  auto w = app().get_window(window);
  if (!w) throw std::logic_error("no window " + window);
  // Shared with the responder, which may run on another thread after this call has timed out.
  auto slot = std::make_shared<std::optional<Answer>>();
  auto s = state_;
  Responder responder = [slot, s](bool ok, Json value) {
    std::lock_guard lock(s->mutex);
    *slot = Answer{ok, std::move(value)};
    s->wake.notify_all();
  };
  // The message as a page's bridge sends it.
  detail::PageMessage message{command, {}, {}, std::nullopt};
  // Kept alive until this method returns, covering the whole of receive_page_call().
  std::string encoded;
  if (const auto* bytes = std::get_if<Bytes>(&payload)) {
    encoded = base64_encode(*bytes);
    message.bytes_base64 = encoded;
  } else {
    encoded = std::get<Json>(payload).dump();
    message.args_json = encoded;
  }
  detail::receive_page_call({*w, window, page_url}, message, std::move(responder));
  // The result is ignored: an unanswered call is reported as an empty optional by the read below.
  pump_until(
      [&] {
        std::lock_guard lock(state_->mutex);
        return slot->has_value();
      },
      timeout);
  std::lock_guard lock(state_->mutex);
  return *slot;
}

bool Shell::close_request(const std::string& window) {
  auto w = app().get_window(window);
  if (!w) return false;
  WindowEvent e;
  e.kind = WindowEventKind::close_requested;
  // True means a handler refused the close, and then nothing is recorded. An accepted close is
  // recorded but does not remove the window from State.
  bool refused = w->core()->dispatch_event(e);
  if (!refused) state_->record({window, "close", {}, std::nullopt});
  return refused;
}

void Shell::focus_change(const std::string& window, bool focused) {
  auto w = app().get_window(window);
  if (!w) return;
  {
    std::lock_guard lock(state_->mutex);
    // Stored before dispatch, so Shell::window() read from a handler already shows the new focus.
    state_->windows.at(window).focused = focused;
  }
  WindowEvent e;
  e.kind = WindowEventKind::focused;
  e.focused = focused;
  w->core()->dispatch_event(e);
}

void Shell::tray_event(const TrayIconEvent& event) {
  TrayIconEventHandler h;
  {
    std::lock_guard lock(state_->mutex);
    // Without a built tray there is no handler, and the event is dropped.
    if (state_->tray) h = state_->tray->on_tray_icon_event;
  }
  if (h) h(app(), event);
}

void Shell::menu_click(const std::string& id) {
  MenuEventHandler h;
  {
    std::lock_guard lock(state_->mutex);
    if (state_->tray) h = state_->tray->on_menu_event;
  }
  if (h) h(app(), MenuEvent{id});
}

void Shell::press_shortcut(const std::string& accelerator, ShortcutState state) {
  ShortcutHandler h;
  std::uint32_t id = 0;
  {
    std::lock_guard lock(state_->mutex);
    for (std::size_t i = 0; i < state_->shortcuts.size(); ++i)
      if (state_->shortcuts[i] == accelerator) {
        h = state_->shortcut_handler;
        // Ids are 1-based registration positions: with ["A","B"] registered, pressing "B" gives id
        // 2. An unregistered accelerator leaves the handler empty, so nothing is called.
        id = static_cast<std::uint32_t>(i + 1);
      }
  }
  if (h) h(app(), accelerator, ShortcutEvent{id, state});
}

void Shell::second_launch(std::vector<std::string> args, std::string cwd) {
  SingleInstanceCallback cb;
  {
    std::lock_guard lock(state_->mutex);
    cb = state_->single_instance;
  }
  if (!cb) return;
  // Queued rather than called, so the callback runs on the next pump; a refused post is ignored.
  static_cast<void>(app().run_on_main_thread(
      [cb, a = app(), args = std::move(args), cwd = std::move(cwd)]() mutable { cb(a, std::move(args), std::move(cwd)); }));
}

std::optional<bool> Shell::navigation(const std::string& window, const std::string& url) {
  NavigationHook hook;
  {
    std::lock_guard lock(state_->mutex);
    auto it = state_->windows.find(window);
    // An empty optional means the window is unknown to the fake. Without a hook the navigation is
    // allowed.
    if (it == state_->windows.end()) return std::nullopt;
    hook = it->second.settings.on_navigation;
  }
  return hook ? hook(url) : true;
}

std::optional<NewWindowResponse> Shell::new_window(const std::string& window, const std::string& url) {
  NewWindowHook hook;
  {
    std::lock_guard lock(state_->mutex);
    auto it = state_->windows.find(window);
    if (it == state_->windows.end()) return std::nullopt;
    hook = it->second.settings.on_new_window;
  }
  // Without a hook the new window is denied.
  return hook ? hook(url, NewWindowFeatures{}) : NewWindowResponse::deny;
}

void Shell::page_load(const std::string& window, const std::string& url, PageLoadPhase phase) {
  auto w = app().get_window(window);
  if (!w) return;
  PageLoadHook hook;
  {
    std::lock_guard lock(state_->mutex);
    hook = state_->windows.at(window).settings.on_page_load;
    // A page starting to load updates the URL, and the core drops listeners the previous page
    // registered before the hook sees the new page.
    if (phase == PageLoadPhase::started) state_->windows.at(window).url = url;
  }
  if (phase == PageLoadPhase::started) w->core()->clear_page_listeners();
  if (hook) hook(*w, url, phase);
}

std::vector<WindowOp> Shell::ops() const {
  std::lock_guard lock(state_->mutex);
  return state_->ops;
}

std::vector<WindowOp> Shell::ops_of(const std::string& window) const {
  std::lock_guard lock(state_->mutex);
  std::vector<WindowOp> out;
  for (const auto& op : state_->ops)
    if (op.window == window) out.push_back(op);
  return out;
}

void Shell::clear_ops() {
  std::lock_guard lock(state_->mutex);
  state_->ops.clear();
}

std::vector<EmitRecord> Shell::emits() const {
  std::lock_guard lock(state_->mutex);
  return state_->emits;
}

std::vector<PageDelivery> Shell::page_deliveries() const {
  std::lock_guard lock(state_->mutex);
  return state_->deliveries;
}

std::vector<std::string> Shell::opened_urls() const {
  std::lock_guard lock(state_->mutex);
  return state_->opened;
}

std::vector<MessageDialog> Shell::dialogs() const {
  std::lock_guard lock(state_->mutex);
  return state_->dialogs;
}

std::vector<std::string> Shell::registered_shortcuts() const {
  std::lock_guard lock(state_->mutex);
  return state_->shortcuts;
}

std::optional<TraySettings> Shell::tray() const {
  std::lock_guard lock(state_->mutex);
  return state_->tray;
}

FakeWindowState Shell::window(const std::string& label) const {
  std::lock_guard lock(state_->mutex);
  // at() throws for an unknown label.
  return state_->windows.at(label);
}

void Shell::set_window(const std::string& label, const std::function<void(FakeWindowState&)>& change) {
  std::lock_guard lock(state_->mutex);
  // The change runs under the shell's lock, so it must not call other shell methods.
  change(state_->windows.at(label));
}

void Shell::set_cursor(std::optional<PhysicalPoint> cursor) {
  std::lock_guard lock(state_->mutex);
  state_->cursor = cursor;
}

void Shell::set_monitors(std::vector<Monitor> monitors) {
  std::lock_guard lock(state_->mutex);
  state_->monitors = std::move(monitors);
}

void Shell::fail_window_build(const std::string& label, std::string error) {
  std::lock_guard lock(state_->mutex);
  // Later builds of this label fail until the shell is destroyed; only the last error text given
  // is kept.
  state_->window_build_failures[label] = std::move(error);
}

void Shell::fail_tray_build(std::string error) {
  std::lock_guard lock(state_->mutex);
  state_->tray_failure = std::move(error);
}

void Shell::set_opener_result(Status result) {
  std::lock_guard lock(state_->mutex);
  state_->opener_result = std::move(result);
}

void Shell::set_dialog_answer(Result<bool> answer) {
  std::lock_guard lock(state_->mutex);
  state_->dialog_answer = std::move(answer);
}

void Shell::set_shortcut_taken(const std::string& accelerator, std::string error) {
  std::lock_guard lock(state_->mutex);
  state_->taken_shortcuts[accelerator] = std::move(error);
}

void Shell::set_autostart_error(std::optional<Error> error) {
  std::lock_guard lock(state_->mutex);
  state_->autostart_error = std::move(error);
}

bool Shell::autostart_enabled() const {
  std::lock_guard lock(state_->mutex);
  return state_->autostart;
}

void Shell::set_config_dir(std::string dir) {
  std::lock_guard lock(state_->mutex);
  state_->config_dir = std::move(dir);
}

std::string Shell::config_dir() const {
  std::lock_guard lock(state_->mutex);
  return state_->config_dir;
}

}  // namespace lv::desktop::fake
