// A Windows error code as the updater reports it: the system's message for
// the code, or "error N" when the system has none.
#pragma once

#include <windows.h>

#include "base/result.hpp"

namespace lv::updater {

Error windows_error(DWORD code, HMODULE messages_from = nullptr);
inline Error last_windows_error() { return windows_error(GetLastError()); }

}  // namespace lv::updater
