#include "app/dispatch_page_command.hpp"

#include <array>
#include <span>
#include <string_view>

#include "commands/open_external.hpp"
#include "commands/page_args.hpp"
#include "commands/task_commands.hpp"
#include "commands/window_commands.hpp"
#include "desktop/app.hpp"
#include "oauth/sign_in.hpp"

namespace lv {
namespace {

using commands::ArgKind;
using commands::Args;
using commands::ArgSpec;
using commands::TaskAnswer;
using desktop::AppHandle;
using desktop::Json;
using desktop::PageCall;
using desktop::Task;

using Text = std::string;
using OptionalText = std::optional<std::string>;

using ImmediateBody = TaskAnswer (*)(const AppHandle& app, Args& args);
using TaskBody = Task<TaskAnswer> (*)(AppHandle app, Args args);

struct Command {
  std::string_view name;
  std::span<const ArgSpec> args;  // the page arguments, left to right
  ImmediateBody immediate;        // exactly one of these two is set
  TaskBody task;
};

TaskAnswer null_or_error(const Status& status) {
  if (!status) return status.error();
  return Json(nullptr);
}

constexpr std::span<const ArgSpec> kNone{};
constexpr ArgSpec kShowMainArgs[] = {{"path", ArgKind::optional_text}};
constexpr ArgSpec kOpenExternalArgs[] = {{"url", ArgKind::text}};
constexpr ArgSpec kStartOAuthArgs[] = {{"provider", ArgKind::text}, {"redirect", ArgKind::optional_text}};
constexpr ArgSpec kCopySecretArgs[] = {{"text", ArgKind::text}, {"seconds", ArgKind::u64}};
constexpr ArgSpec kBiometricAuthenticateArgs[] = {{"reason", ArgKind::text}};
constexpr ArgSpec kSetAutostartArgs[] = {{"enabled", ArgKind::boolean}};

const std::array kCommands = {
    Command{"show_main", kShowMainArgs,
            [](const AppHandle& app, Args& args) -> TaskAnswer {
              commands::show_main(app, std::get<OptionalText>(args[0]));
              return Json(nullptr);
            },
            nullptr},
    Command{"show_quick", kNone,
            [](const AppHandle& app, Args&) -> TaskAnswer {
              commands::show_quick(app);
              return Json(nullptr);
            },
            nullptr},
    Command{"hide_quick", kNone,
            [](const AppHandle& app, Args&) -> TaskAnswer {
              commands::hide_quick(app);
              return Json(nullptr);
            },
            nullptr},
    Command{"open_external", kOpenExternalArgs,
            [](const AppHandle& app, Args& args) {
              return null_or_error(commands::open_external(app, std::get<Text>(args[0])));
            },
            nullptr},
    Command{"start_oauth", kStartOAuthArgs,
            [](const AppHandle& app, Args& args) {
              return null_or_error(oauth::start_oauth(app, app.state<oauth::OAuthState>(), std::get<Text>(args[0]),
                                                      std::get<OptionalText>(args[1])));
            },
            nullptr},
    Command{"take_oauth_verifier", kNone,
            [](const AppHandle& app, Args&) -> TaskAnswer {
              auto verifier = oauth::take_oauth_verifier(app.state<oauth::OAuthState>());
              return verifier ? Json(std::move(*verifier)) : Json(nullptr);
            },
            nullptr},
    Command{"copy_secret", kCopySecretArgs, nullptr,
            [](AppHandle app, Args args) {
              return commands::copy_secret_command(std::move(app), std::get<Text>(std::move(args[0])),
                                                   std::get<std::uint64_t>(args[1]));
            }},
    Command{"biometric_status", kNone, nullptr,
            [](AppHandle app, Args) { return commands::biometric_status_command(std::move(app)); }},
    Command{"biometric_authenticate", kBiometricAuthenticateArgs, nullptr,
            [](AppHandle app, Args args) {
              return commands::biometric_authenticate_command(std::move(app), std::get<Text>(std::move(args[0])));
            }},
    Command{"set_autostart", kSetAutostartArgs, nullptr,
            [](AppHandle app, Args args) {
              return commands::set_autostart_command(std::move(app), std::get<bool>(args[0]));
            }},
    Command{"autostart_enabled", kNone, nullptr,
            [](AppHandle app, Args) { return commands::autostart_enabled_command(std::move(app)); }},
};

const Command* find_command(std::string_view name) {
  for (const Command& command : kCommands) {
    if (command.name == name) return &command;
  }
  return nullptr;
}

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
  auto args = read_args(*command, call);
  if (!args) {
    call.reject(std::move(args.error().message));
    co_return;
  }
  answer(call, co_await command->task(call.app(), std::move(*args)));
}

}  // namespace

bool dispatch_page_command(PageCall& call) {
  const Command* command = find_command(call.command());
  if (command == nullptr) return false;
  if (command->task != nullptr) {
    const AppHandle app = call.app();
    app.spawn(run_task_command(std::move(call), command));
    return true;
  }
  auto args = read_args(*command, call);
  if (!args) {
    call.reject(std::move(args.error().message));
    return true;
  }
  answer(call, command->immediate(call.app(), *args));
  return true;
}

}  // namespace lv
