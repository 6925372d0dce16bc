// What a deep link of our scheme means for the sign-in, and the landing path
// of the web application that follows from it.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "base/url.hpp"

namespace lv::oauth {

struct OAuthCallback {
  struct Code {
    std::string code;
    friend bool operator==(const Code&, const Code&) = default;
  };
  struct Error {
    std::string code;
    friend bool operator==(const Error&, const Error&) = default;
  };
  struct Open {
    friend bool operator==(const Open&, const Open&) = default;
  };
  std::variant<Code, Error, Open> value;
  friend bool operator==(const OAuthCallback&, const OAuthCallback&) = default;
};

// None when the URL is not a sign-in link of this application.
std::optional<OAuthCallback> parse_oauth_callback(const Url& url);

// The first value of `key` in the URL's query, read as form-urlencoded.
std::optional<std::string> query_param(const Url& url, std::string_view key);

// An error code from outside is passed to the login page only when it is
// 1 to 64 characters of "_" and a-z.
std::optional<std::string> sanitize_error_code(const std::optional<std::string>& code);

std::string default_auth_error();

// The path on the origin to show the main window on; none for an "open" link.
std::optional<std::string> oauth_landing_path(const OAuthCallback& callback, bool verifier_pending);

}  // namespace lv::oauth
