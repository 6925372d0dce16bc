// The two GET requests of an update (manifest and download), over libcurl.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.hpp"

namespace lv::updater {

struct HttpGet {
  std::string url;
  std::string accept;
  std::string user_agent;
  // Called for each received chunk with its length and the announced total
  // ("Content-Length"), when there is one.
  std::function<void(std::size_t, std::optional<std::uint64_t>)> on_chunk;
};

struct HttpResponse {
  long status = 0;
  std::vector<std::uint8_t> body;
};

// A transport failure (name lookup, connection, TLS, broken transfer) gives
// the client's error text. Any HTTP status is a response. Redirects are
// followed, but never from https to plain http.
Result<HttpResponse> http_get(const HttpGet& request);

// The status code, a blank and its standard reason phrase, or
// "<unknown status code>" for a code without one.
std::string status_with_reason(long status);

}  // namespace lv::updater
