// Launch at login, as the page commands see it. This face chooses the road:
//  - a process of a Windows app package: the package's startup task
//    (native/startup_task.hpp, native/win/startup_task.*);
//  - any other process: the shell's launch-at-login facility
//    (desktop::Autostart), which each backend registers with its own road:
//    Windows the user's Run key (desktop/win32/autostart_run_key.cpp over
//    desktop/win32/run_key_launch.*), Linux an XDG autostart entry
//    (desktop/gtk/autostart_xdg.cpp), the fake backend an in-memory switch.
#pragma once

#include "base/result.hpp"
#include "desktop/app.hpp"
#include "desktop/runtime.hpp"

namespace lv::native {

// Every failure, and a shell without the facility, reads as false.
desktop::Task<bool> launch_at_login_enabled(desktop::AppHandle app);
// Success, or the error text ("launch at login is not available" when the
// shell has no facility).
desktop::Task<Status> set_launch_at_login(desktop::AppHandle app, bool enabled);

}  // namespace lv::native
