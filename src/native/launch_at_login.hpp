// What decides how launch at login is kept: a Windows app package's startup
// task, or (unpackaged, and on other systems) the shell's launch-at-login
// facility.
#pragma once

#include "base/result.hpp"

namespace lv::native {

inline constexpr const char* kStartupTaskId = "LarkvaultStartup";

// Whether the process runs from a Windows app package. Asked afresh on every
// call; an unexpected answer of the system counts as packaged.
bool is_packaged();

// The package's startup task (packaged processes only; blocking pool only).
// On for Enabled and EnabledByPolicy; any failure reads as off.
bool startup_task_enabled();
// Switches the startup task; the Windows error text, or "startup task
// disabled (state N)" when Windows keeps it off after the request.
lv::Status set_startup_task_enabled(bool enable);

}  // namespace lv::native
