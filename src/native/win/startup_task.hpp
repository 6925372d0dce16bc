// The package's startup task through the Windows Runtime: what
// native/startup_task.hpp's calls are made of, apart so that tests can hand
// in a task of their own.
#pragma once

#include <wrl/client.h>

#include "base/result.hpp"
#include "native/win/startup_task_abi.hpp"
#include "base/win/windows_error.hpp"

namespace lv::native::win {

using StartupTaskRef = Microsoft::WRL::ComPtr<abi::StartupTask>;

// The task "LarkvaultStartup" of this package (blocking pool only).
WinResult<StartupTaskRef> get_startup_task();

// The rules applied to the task once it is had (or not).
bool startup_task_is_on(const WinResult<StartupTaskRef>& task);
lv::Status switch_startup_task(const WinResult<StartupTaskRef>& task, bool enable);

}  // namespace lv::native::win
