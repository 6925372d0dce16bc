// Start-up: assembles the desktop shell for the program and runs its event
// loop. Nothing visible is made here; the setup hook does that.
#pragma once

#include "desktop/app_builder.hpp"

namespace lv::app {

// The configuration thread's stack: 8 MiB.
inline constexpr std::size_t kConfigThreadStack = 8 * 1024 * 1024;

// The builder with the shell's facilities in their order (single instance,
// deep links, window state without "quick", external opener, message dialogs,
// updater, launch at login, global shortcut), the sign-in state, the page
// command dispatcher and the setup hook.
desktop::AppBuilder app_builder();

// Builds the configuration on its own thread, builds the shell and runs the
// event loop until the application exits; failures end the process with
// exit code 101. Never returns.
[[noreturn]] void run();

// The process entry.
[[noreturn]] void app_main();

}  // namespace lv::app
