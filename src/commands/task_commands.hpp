// The page commands that run as tasks on the async runtime, each with its
// arguments already read. A command answers a JSON value, or an error text
// that rejects the page's call.
//
// This file and task_commands.cpp are the one place where the native services'
// bodies (copy_secret.hpp and its siblings) are wired to the dispatcher.
#pragma once

#include <cstdint>
#include <string>

#include "base/result.hpp"
#include "desktop/app.hpp"
#include "desktop/json.hpp"
#include "desktop/runtime.hpp"

namespace lv::commands {

using TaskAnswer = Result<desktop::Json>;

desktop::Task<TaskAnswer> copy_secret_command(desktop::AppHandle app, std::string text, std::uint64_t seconds);
desktop::Task<TaskAnswer> biometric_status_command(desktop::AppHandle app);
desktop::Task<TaskAnswer> biometric_authenticate_command(desktop::AppHandle app, std::string reason);
desktop::Task<TaskAnswer> set_autostart_command(desktop::AppHandle app, bool enabled);
desktop::Task<TaskAnswer> autostart_enabled_command(desktop::AppHandle app);

}  // namespace lv::commands
