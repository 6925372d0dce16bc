// The URL rules of the update requests where the transport follows
// redirects itself (Windows): only http and https, and never from https to
// plain http.
#pragma once

#include <string_view>

#include "base/result.hpp"
#include "base/url.hpp"

namespace lv::updater {

inline constexpr int kMaxRedirects = 10;

// The URL of a request: http or https only.
Result<Url> request_url(std::string_view text);

// Where a redirect's "Location" leads, resolved against the URL it came from.
Result<Url> redirect_target(const Url& from, std::string_view location);

}  // namespace lv::updater
