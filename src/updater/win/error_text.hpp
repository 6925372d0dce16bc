// A Windows error code as the updater reports it: the system's message for
// the code (also searching `messages_from`), or `unnamed` and the number when
// the system has none.
#pragma once

#include <windows.h>

#include <string_view>

#include "base/result.hpp"

namespace lv::updater {

Error windows_error(DWORD code, HMODULE messages_from = nullptr, std::string_view unnamed = "error ");
inline Error last_windows_error() { return windows_error(GetLastError()); }

}  // namespace lv::updater
