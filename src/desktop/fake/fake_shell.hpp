// An in-memory shell for unit tests of the app logic: no display, no loop
// thread. The test's thread is the main thread; tasks posted to it wait in a
// queue until the test pumps it. Every window operation, emit, page event,
// opener call, dialog and exit is recorded.
//
//   fake::Shell shell;
//   AppBuilder b; b.facility(OpenerConfig{}); b.setup(setup_app);
//   auto app = shell.build(std::move(b), shell.context());
//   shell.start();                       // the loop's first event: the setup hook
//   auto answer = shell.invoke("main", "show_main", Json::object());
//   EXPECT_EQ(shell.ops_of("main"), ...);
#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "desktop/app_builder.hpp"
#include "desktop/core.hpp"
#include "desktop/facilities.hpp"
#include "desktop/local_origin.hpp"
#include "desktop/tray.hpp"
#include "desktop/window_builder.hpp"

namespace lv::desktop::fake {

// One window operation as the app issued it.
struct WindowOp {
  std::string window;
  std::string op;  // show, hide, unminimize, set_focus, set_position, navigate, eval, start_dragging, restore_state
  std::string text;  // navigate: the URL; eval: the script
  std::optional<LogicalPosition> position;  // set_position
  friend bool operator==(const WindowOp&, const WindowOp&) = default;
};

struct EmitRecord {
  std::string event;
  std::optional<std::string> target;  // emit_to
  Json payload;
  friend bool operator==(const EmitRecord&, const EmitRecord&) = default;
};

// An event handed to a page's listeners.
struct PageDelivery {
  std::string window;
  std::string event;
  std::vector<EventId> listener_ids;
  Json payload;
};

struct Answer {
  bool ok = false;
  Json value;  // the JSON answer, or the error text as a JSON string
  friend bool operator==(const Answer&, const Answer&) = default;
};

// What a fake window is and answers. Tests may change it at any time.
struct FakeWindowState {
  bool visible = false;
  bool minimized = false;
  bool focused = false;
  LogicalPosition position;
  std::string url;
  std::optional<Error> visibility_error;  // is_visible() fails with it
  Result<std::optional<Monitor>> current_monitor = std::optional<Monitor>();
  detail::SavedWindowState saved;  // what capture_state() gives
  WindowSettings settings;         // as built
};

class Shell {
 public:
  Shell();
  ~Shell();
  Shell(const Shell&) = delete;
  Shell& operator=(const Shell&) = delete;

  // A context with a gate that admits everything and no pages.
  ShellContext context() const;
  // Builds the application over this fake. One build per Shell.
  Result<Application> build(AppBuilder&& builder, ShellContext context);
  AppHandle app() const;

  // --- the main thread -------------------------------------------------------
  void start();            // the loop's first event: runs the setup hook
  std::size_t pump();      // runs queued main-thread tasks until none is left; gives how many ran
  // Pumps, waiting up to `timeout` for tasks from other threads, until `done` holds.
  bool pump_until(const std::function<bool()>& done, std::chrono::milliseconds timeout = std::chrono::seconds(5));
  // Ends the loop as the real one does after exit(): later posts fail,
  // window state is saved. Gives the exit code.
  int finish_loop();
  std::optional<int> exit_code() const;  // set by app.exit()

  // --- pages -------------------------------------------------------------------
  // A page call from the top frame of `window` at `page_url`, through the
  // bridge core as a backend hands it over; waits (pumping) for the answer.
  std::optional<Answer> invoke(const std::string& window, const std::string& command, const Payload& payload,
                               std::string_view page_url = kLocalStartPage,
                               std::chrono::milliseconds timeout = std::chrono::seconds(5));

  // --- user and system input ---------------------------------------------------
  bool close_request(const std::string& window);  // true when the close was refused
  void focus_change(const std::string& window, bool focused);
  void tray_event(const TrayIconEvent& event);
  void menu_click(const std::string& id);
  void press_shortcut(const std::string& accelerator, ShortcutState state);
  // A second launch: the single-instance callback, queued on the main thread.
  void second_launch(std::vector<std::string> args, std::string cwd);
  // The webview's page hooks, as a page would trigger them.
  std::optional<bool> navigation(const std::string& window, const std::string& url);
  std::optional<NewWindowResponse> new_window(const std::string& window, const std::string& url);
  void page_load(const std::string& window, const std::string& url, PageLoadPhase phase);

  // --- what happened -----------------------------------------------------------
  std::vector<WindowOp> ops() const;
  std::vector<WindowOp> ops_of(const std::string& window) const;
  void clear_ops();
  std::vector<EmitRecord> emits() const;
  std::vector<PageDelivery> page_deliveries() const;
  std::vector<std::string> opened_urls() const;
  std::vector<MessageDialog> dialogs() const;
  std::vector<std::string> registered_shortcuts() const;
  std::optional<TraySettings> tray() const;
  FakeWindowState window(const std::string& label) const;  // a copy; the window must exist

  // --- what the system answers ---------------------------------------------------
  void set_window(const std::string& label, const std::function<void(FakeWindowState&)>& change);
  void set_cursor(std::optional<PhysicalPoint> cursor);  // none: reading it fails
  void set_monitors(std::vector<Monitor> monitors);
  void fail_window_build(const std::string& label, std::string error);
  void fail_tray_build(std::string error);
  void set_opener_result(Status result);
  void set_dialog_answer(Result<bool> answer);
  void set_shortcut_taken(const std::string& accelerator, std::string error);
  void set_autostart_error(std::optional<Error> error);
  bool autostart_enabled() const;
  void set_config_dir(std::string dir);
  std::string config_dir() const;

  struct State;  // shared with the fake's backend and facilities

 private:
  std::shared_ptr<State> state_;
  std::optional<AppHandle> app_;
};

}  // namespace lv::desktop::fake
