/*
 * Dispatches page commands through a fixed table. Each row gives argument specs and either an
 * immediate body, run before dispatch returns, or a task body, run in a spawned task. Arguments
 * are read from the call's JSON against the specs before any body runs, and a read failure rejects
 * the call with its message. An overload of to_answer turns each body's own result type into JSON
 * or an error, and answer() resolves or rejects the call.
 */
#include "app/dispatch_page_command.hpp"

#include <array>
#include <span>
#include <string_view>

#include "commands/autostart_enabled.hpp"
#include "commands/biometric_authenticate.hpp"
#include "commands/biometric_status.hpp"
#include "commands/copy_secret.hpp"
#include "commands/open_external.hpp"
#include "commands/page_args.hpp"
#include "commands/set_autostart.hpp"
#include "desktop/app.hpp"
#include "native/biometric_status.hpp"
#include "oauth/sign_in.hpp"
#include "windows/window_operations.hpp"

namespace lv::app {
namespace {

using commands::ArgKind;
using commands::Args;
using commands::ArgSpec;
using desktop::AppHandle;
using desktop::Json;
using desktop::PageCall;
using desktop::Task;

using Text = std::string;
using OptionalText = std::optional<std::string>;

// A command answers a JSON value, or an error text that rejects the page's call.
using TaskAnswer = Result<Json>;

using ImmediateBody = TaskAnswer (*)(const AppHandle& app, Args& args);
using TaskBody = Task<TaskAnswer> (*)(AppHandle app, Args args);

// Rows are looked up by exact name. args lists the specs that read_args checks the payload
// against.
struct Command {
  std::string_view name;
  std::span<const ArgSpec> args;  // the page arguments, left to right
  ImmediateBody immediate;        // exactly one of these two is set
  TaskBody task;
};

// The one adapter between the bodies and the page: each body keeps the type
// that says what it means, and the page sees null, the value or the error
// text. The asking commands' bodies have no error to give (their failures
// already read as the negative answer).
TaskAnswer to_answer(const Status& status) {
  // A failed status becomes its error and rejects the call; success answers null.
  if (!status) return status.error();
  return Json(nullptr);
}
TaskAnswer to_answer(Result<Json> answer) { return answer; }
TaskAnswer to_answer(bool answer) { return Json(answer); }
TaskAnswer to_answer(const native::BiometricStatus& status) { return native::biometric_status_json(status); }
// An empty optional answers null; a present text answers a JSON string.
TaskAnswer to_answer(std::optional<std::string> text) { return text ? Json(std::move(*text)) : Json(nullptr); }

// Wraps a command's task so the spawned coroutine yields a TaskAnswer whatever T is. The to_answer
// overload is chosen from T at compile time.
template <class T>
Task<TaskAnswer> answered(Task<T> body) {
  co_return to_answer(co_await std::move(body));
}

// The kinds tell read_page_args how to read each entry, and bodies take args[i] with std::get of
// the matching type. For example, kCopySecretArgs gives args[0] as Text and args[1] as
// std::uint64_t.
constexpr std::span<const ArgSpec> kNone{};
constexpr ArgSpec kShowMainArgs[] = {{"path", ArgKind::optional_text}};
constexpr ArgSpec kOpenExternalArgs[] = {{"url", ArgKind::text}};
constexpr ArgSpec kStartOAuthArgs[] = {{"provider", ArgKind::text}, {"redirect", ArgKind::optional_text}};
constexpr ArgSpec kCopySecretArgs[] = {{"text", ArgKind::text}, {"seconds", ArgKind::u64}};
constexpr ArgSpec kBiometricAuthenticateArgs[] = {{"reason", ArgKind::text}};
constexpr ArgSpec kSetAutostartArgs[] = {{"enabled", ArgKind::boolean}};

// Six immediate rows and five task rows.
const std::array kCommands = {
    // Window operations ignore their errors: the page is answered null.
    Command{"show_main", kShowMainArgs,
            [](const AppHandle& app, Args& args) -> TaskAnswer {
              windows::show_main_window(app, std::get<OptionalText>(args[0]));
              return Json(nullptr);
            },
            nullptr},
    Command{"show_quick", kNone,
            [](const AppHandle& app, Args&) -> TaskAnswer {
              windows::show_quick_window(app);
              return Json(nullptr);
            },
            nullptr},
    Command{"hide_quick", kNone,
            [](const AppHandle& app, Args&) -> TaskAnswer {
              windows::hide_quick_window(app);
              return Json(nullptr);
            },
            nullptr},
    Command{"open_external", kOpenExternalArgs,
            [](const AppHandle& app, Args& args) {
              return to_answer(commands::open_external(app, std::get<Text>(args[0])));
            },
            nullptr},
    Command{"start_oauth", kStartOAuthArgs,
            [](const AppHandle& app, Args& args) {
              // Reads the shared sign-in state that app_builder manages.
              return to_answer(oauth::start_oauth(app, app.state<oauth::OAuthState>(), std::get<Text>(args[0]),
                                                  std::get<OptionalText>(args[1])));
            },
            nullptr},
    Command{"take_oauth_verifier", kNone,
            [](const AppHandle& app, Args&) {
              return to_answer(oauth::take_oauth_verifier(app.state<oauth::OAuthState>()));
            },
            nullptr},
    Command{"copy_secret", kCopySecretArgs, nullptr,
            [](AppHandle app, Args args) {
              // Task bodies take the handle and arguments by value because they run after
              // dispatch_page_command has returned; the text is moved out of the arguments.
              return answered(commands::copy_secret(std::move(app), std::get<Text>(std::move(args[0])),
                                                    std::get<std::uint64_t>(args[1])));
            }},
    Command{"biometric_status", kNone, nullptr,
            [](AppHandle app, Args) { return answered(commands::biometric_status(std::move(app))); }},
    Command{"biometric_authenticate", kBiometricAuthenticateArgs, nullptr,
            [](AppHandle app, Args args) {
              return answered(commands::biometric_authenticate(std::move(app), std::get<Text>(std::move(args[0]))));
            }},
    Command{"set_autostart", kSetAutostartArgs, nullptr,
            [](AppHandle app, Args args) { return answered(commands::set_autostart(std::move(app), std::get<bool>(args[0]))); }},
    Command{"autostart_enabled", kNone, nullptr,
            [](AppHandle app, Args) { return answered(commands::autostart_enabled(std::move(app))); }},
};

// A linear scan by exact name. nullptr means the name is not an application command.
const Command* find_command(std::string_view name) {
  for (const Command& command : kCommands) {
    if (command.name == name) return &command;
  }
  return nullptr;
}

// Resolves with the value, or rejects with the error's message.
void answer(PageCall& call, TaskAnswer result) {
  if (result) {
    call.resolve(std::move(*result));
  } else {
    call.reject(std::move(result.error().message));
  }
}

Result<Args> read_args(const Command& command, PageCall& call) {
  return commands::read_page_args(command.name, command.args, commands::PayloadView{call.json()});
}

// Owns the call for as long as the command runs; the dispatcher keeps no
// handle to it.
Task<void> run_task_command(PageCall call, const Command* command) {
  // Arguments are read inside the task, after the call has moved in, so a read failure is also
  // rejected from here.
  auto args = read_args(*command, call);
  if (!args) {
    call.reject(std::move(args.error().message));
    co_return;
  }
  // The body's result is awaited before answering, so this coroutine owns the call until then.
  answer(call, co_await command->task(call.app(), std::move(*args)));
}

}  // namespace

bool dispatch_page_command(PageCall& call) {
  const Command* command = find_command(call.command());
  if (command == nullptr) return false;
  // The handle is taken from the call before the call is moved into the task.
  if (command->task != nullptr) {
    const AppHandle app = call.app();
    app.spawn(run_task_command(std::move(call), command));
    return true;
  }
  // Immediate commands read their arguments and answer before returning. args is passed by
  // reference, so a body may move out of it.
  auto args = read_args(*command, call);
  if (!args) {
    call.reject(std::move(args.error().message));
    return true;
  }
  answer(call, command->immediate(call.app(), *args));
  return true;
}

}  // namespace lv::app
