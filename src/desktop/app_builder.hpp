// Assembling the application: register facilities, managed state, the
// page-command handler and the setup hook, then build and run.
//
//   AppBuilder b;
//   b.facility(SingleInstanceConfig{on_second_launch});
//   b.manage<OAuthState>();
//   b.on_page_command(dispatch_page_command);
//   b.setup(setup_app);
//   auto app = std::move(b).build(std::move(context));   // the platform shell
//   if (!app) { ...; std::exit(101); }
//   app->run([](const AppHandle&, const RunEvent&) {});  // never returns
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/command_name.hpp"
#include "base/result.hpp"
#include "desktop/app.hpp"
#include "desktop/facilities.hpp"
#include "desktop/image.hpp"
#include "desktop/json.hpp"
#include "desktop/page_call.hpp"
#include "desktop/state.hpp"

namespace lv::desktop {

// Where a page call comes from: the shell's local origin (built-in pages),
// or the calling page's URL.
struct CallOrigin {
  bool local = false;
  std::string url;  // when not local
  static CallOrigin local_page() { return {true, {}}; }
  static CallOrigin remote(std::string url) { return {false, std::move(url)}; }
};

struct GateCall {
  std::string_view command;  // as invoked
  std::string_view window;   // label of the window holding the calling webview
  std::string_view webview;  // label of the calling webview
  const CallOrigin& origin;
};

// The command gate: admits a call and says who receives it (the name is
// split here, once), or refuses it with the text the page receives
// ("Command X not allowed by ACL"). The target's views point into
// `call.command`.
using Gate = std::function<Result<CommandTarget>(const GateCall& call)>;

// A built-in page, served from the shell's local origin.
struct LocalPage {
  std::string bytes;
  std::string media_type;  // the response's content type, e.g. "text/html"
};

// What the shell is built from: the application's fixed configuration.
struct ShellContext {
  std::string product_name;
  std::string version;
  std::string identifier;                    // keys the single instance and the data directories
  std::map<std::string, LocalPage> pages;    // by path ("/index.html"), served from the local origin
  std::optional<Image> default_window_icon;
  Json facility_config = Json::object();     // by facility name: "deep-link", "updater"
  Gate gate;                                 // required: every page call passes it
  // The process's arguments, program path first; empty: the shell reads its own.
  std::vector<std::string> args;
  // The languages the webviews name to pages, most wanted first
  // (navigator.language, Accept-Language); empty: the platform's own.
  std::vector<std::string> page_languages;
};

// Gets each admitted application command on the main thread. True: the
// handler answered the call or took it (moved it into a task that will). False:
// the shell rejects the call with "Command <name> not found".
using PageCommandHandler = std::function<bool(PageCall& call)>;
// Runs once, on the main thread, at the event loop's first event. A failure
// is fatal: "Failed to setup app: <error>" on standard error, exit code 101.
using SetupHook = std::function<Status(const AppHandle& app)>;

struct RunEvent {
  enum class Kind { ready, exit };
  Kind kind = Kind::ready;
  int exit_code = 0;  // exit
};
using RunEventHandler = std::function<void(const AppHandle&, const RunEvent&)>;

class Application {
 public:
  explicit Application(AppHandle handle) : handle_(std::move(handle)) {}
  const AppHandle& handle() const { return handle_; }
  // Runs the event loop until the application exits, then ends the process
  // with the exit code asked for.
  [[noreturn]] void run(RunEventHandler on_event);
  // The same, giving the exit code back instead of ending the process.
  int run_return(RunEventHandler on_event);

 private:
  AppHandle handle_;
};

class AppBuilder {
 public:
  AppBuilder();

  AppBuilder& facility(FacilityConfig config);
  template <class T, class... Args>
  bool manage(Args&&... args) {
    return states_->put(std::make_shared<T>(std::forward<Args>(args)...));
  }
  AppBuilder& on_page_command(PageCommandHandler handler);
  AppBuilder& setup(SetupHook hook);

  // Builds the platform's shell (GTK on Linux): creates the event loop, sets
  // up the core facilities and then the registered ones in order. A second
  // launch of a single-instance application exits with code 0 in here.
  Result<Application> build(ShellContext context) &&;

  // For backends.
  std::vector<FacilityConfig>& facilities() { return facilities_; }
  std::shared_ptr<StateRegistry>& states() { return states_; }
  PageCommandHandler& page_command_handler() { return page_handler_; }
  SetupHook& setup_hook() { return setup_; }

 private:
  std::vector<FacilityConfig> facilities_;
  std::shared_ptr<StateRegistry> states_;
  PageCommandHandler page_handler_;
  SetupHook setup_;
};

}  // namespace lv::desktop
