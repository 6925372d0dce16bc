// Launch at login for an unpackaged process: a value under the user's Run key
// that starts the executable, and the approval record Windows keeps for it
// under Explorer\StartupApproved\Run, where the user can switch it off in the
// startup-app settings.
#pragma once

#include <string>

#include "base/result.hpp"

namespace lv::desktop::win32 {

struct RunKeyEntry {
  std::wstring name;        // the product name
  std::wstring executable;  // full path of the executable; started with no arguments
};

// The entry for this process's own executable.
Result<RunKeyEntry> run_key_entry_for_this_executable(std::wstring name);

// Writes the Run value and marks it approved again where Windows keeps
// approval records, undoing an earlier switch-off by the user.
Status enable_run_key_launch(const RunKeyEntry& entry);
// Removes the Run value and its approval record; nothing to remove is success.
Status disable_run_key_launch(const RunKeyEntry& entry);
// On when the Run value exists and the user has not switched it off.
Result<bool> run_key_launch_enabled(const RunKeyEntry& entry);

}  // namespace lv::desktop::win32
