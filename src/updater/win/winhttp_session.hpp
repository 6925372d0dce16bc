// The WinHTTP session that the update requests go through (its requests are
// in http_client.cpp): the system's proxy settings, and none of WinHTTP's own
// time limits, since the update requests have no time limit.
#pragma once

#include <windows.h>
#include <winhttp.h>

#include <memory>
#include <string>

#include "base/result.hpp"

namespace lv::updater {

struct WinHttpCloser {
  void operator()(HINTERNET handle) const { WinHttpCloseHandle(handle); }
};
using WinHttpHandle = std::unique_ptr<void, WinHttpCloser>;

Result<WinHttpHandle> open_session(const std::string& user_agent);

}  // namespace lv::updater
