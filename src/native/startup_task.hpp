// The packaged road of launch at login: the Windows app package's startup
// task. Only a packaged process (native/is_packaged.hpp) has one; the calls
// wait on the Windows Runtime, so they belong on the blocking pool.
#pragma once

#include "base/result.hpp"

namespace lv::native {

inline constexpr const char* kStartupTaskId = "LarkvaultStartup";

// On for Enabled and EnabledByPolicy; any failure reads as off.
bool startup_task_enabled();
// Switches the startup task; the Windows error text, or "startup task
// disabled (state N)" when Windows keeps it off after the request.
lv::Status set_startup_task_enabled(bool enable);

}  // namespace lv::native
