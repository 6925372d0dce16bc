/*
 * Reads and switches this package's startup task through the Windows Runtime. get_startup_task
 * asks the cached statics factory for the task by id and blocks until that operation ends. The two
 * lv::native calls fetch the task anew each time and pass the result, success or error, to
 * startup_task_is_on or switch_startup_task.
 */
#include "native/win/startup_task.hpp"

#include <string>

#include "base/win/text.hpp"
#include "native/startup_task.hpp"
#include "native/win/winrt.hpp"

namespace lv::native::win {
namespace {

constexpr std::int32_t kEnabled = 2;
constexpr std::int32_t kEnabledByPolicy = 4;

// Enabled and EnabledByPolicy count as on; Disabled, DisabledByUser and DisabledByPolicy (0, 1, 3)
// count as off.
bool is_on(abi::StartupTaskState state) {
  const auto value = static_cast<std::int32_t>(state);
  return value == kEnabled || value == kEnabledByPolicy;
}

CachedFactory<abi::StartupTaskStatics>& startup_task_statics() {
  // A function-local static, built on first use and shared by every later call.
  static CachedFactory<abi::StartupTaskStatics> factory(abi::kStartupTaskClass, abi::kIidStartupTaskStatics);
  return factory;
}

}  // namespace

WinResult<StartupTaskRef> get_startup_task() {
  auto statics = startup_task_statics().get();
  if (!statics.ok()) return std::move(statics.error());
  auto id = HString::from(to_utf16(kStartupTaskId));
  if (!id.ok()) return std::move(id.error());
  Microsoft::WRL::ComPtr<abi::AsyncOperation<abi::StartupTask*>> operation;
  const HRESULT asked = statics.value()->GetAsync(id.value().get(), operation.GetAddressOf());
  if (FAILED(asked)) return com_error(asked);
  if (!operation) return WindowsError{E_POINTER, nullptr};
  auto task = wait_for_operation(operation.Get());
  if (!task.ok()) return std::move(task.error());
  if (task.value() == nullptr) return WindowsError{E_POINTER, nullptr};
  // Attach takes over the reference the operation handed out instead of adding one, so owned holds
  // the task's only reference from here.
  StartupTaskRef owned;
  owned.Attach(task.value());
  return owned;
}

bool startup_task_is_on(const WinResult<StartupTaskRef>& task) {
  // A task that could not be had, or whose state cannot be read, counts as off rather than as an
  // error.
  if (!task.ok()) return false;
  abi::StartupTaskState state{};
  if (FAILED(task.value()->get_State(&state))) {
    release_error_info();
    return false;
  }
  return is_on(state);
}

lv::Status switch_startup_task(const WinResult<StartupTaskRef>& task, bool enable) {
  if (!task.ok()) return lv::make_error(windows_error_text(task.error()));
  // Disabling answers at once. Enabling goes through a request that may wait on the user and
  // succeeds only if the final state is on. For example, DisabledByUser (1) yields "startup task
  // disabled (state 1)".
  if (!enable) {
    const HRESULT disabled = task.value()->Disable();
    if (FAILED(disabled)) return lv::make_error(windows_error_text(com_error(disabled)));
    return {};
  }
  Microsoft::WRL::ComPtr<abi::AsyncOperation<abi::StartupTaskState>> operation;
  const HRESULT requested = task.value()->RequestEnableAsync(operation.GetAddressOf());
  if (FAILED(requested)) return lv::make_error(windows_error_text(com_error(requested)));
  if (!operation) return lv::make_error(windows_error_text(WindowsError{E_POINTER, nullptr}));
  auto state = wait_for_operation(operation.Get());
  if (!state.ok()) return lv::make_error(windows_error_text(state.error()));
  if (is_on(state.value())) return {};
  return lv::make_error("startup task disabled (state " + std::to_string(static_cast<std::int32_t>(state.value())) +
                        ")");
}

}  // namespace lv::native::win

namespace lv::native {

bool startup_task_enabled() { return win::startup_task_is_on(win::get_startup_task()); }

lv::Status set_startup_task_enabled(bool enable) { return win::switch_startup_task(win::get_startup_task(), enable); }

}  // namespace lv::native
