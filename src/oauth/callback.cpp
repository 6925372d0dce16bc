/*
 * Reads a deep link of the larkvault scheme as Open, Code or Error, and maps that to a landing
 * path on the web origin. Only the hosts "open" and "auth" are accepted. A code is checked before
 * an error, and an error that fails the character rules becomes desktop_auth_invalid.
 */
#include "oauth/callback.hpp"

#include <algorithm>

namespace lv::oauth {
namespace {

constexpr std::string_view kScheme = "larkvault";

bool is_lower_or_underscore(char c) { return c == '_' || (c >= 'a' && c <= 'z'); }

bool is_code_char(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
}

// A code goes into the landing URL's fragment unchanged, so only a plain
// token of sensible length is let through.
bool acceptable_code(std::string_view code) {
  return code.size() >= 8 && code.size() <= 128 && std::all_of(code.begin(), code.end(), is_code_char);
}

}  // namespace

std::optional<OAuthCallback> parse_oauth_callback(const Url& url) {
  // For our (non-special) scheme the host is kept as written, so "AUTH" is
  // not "auth"; "larkvault:auth" has no host at all.
  if (url.scheme() != kScheme || !url.has_host()) return std::nullopt;
  const std::string_view host = url.host();
  if (host == "open") return OAuthCallback{OAuthCallback::Open{}};
  if (host != "auth") return std::nullopt;
  // An empty code value still counts as a Code here; acceptable_code rejects it later, when the
  // landing path is built.
  if (auto code = query_param(url, "code")) return OAuthCallback{OAuthCallback::Code{std::move(*code)}};
  if (auto error = sanitize_error_code(query_param(url, "error"))) {
    return OAuthCallback{OAuthCallback::Error{std::move(*error)}};
  }
  return OAuthCallback{OAuthCallback::Error{default_auth_error()}};
}

std::optional<std::string> query_param(const Url& url, std::string_view key) {
  for (auto& [name, value] : parse_form_urlencoded(url.query().value_or(std::string_view()))) {
    // Only the first matching pair is returned; later duplicates are ignored.
    if (name == key) return std::move(value);
  }
  return std::nullopt;
}

std::optional<std::string> sanitize_error_code(const std::optional<std::string>& code) {
  // Example: "access_denied" passes, while "Access-Denied" fails on the capital and the hyphen, so
  // the default error is used.
  if (!code || code->empty() || code->size() > 64) return std::nullopt;
  if (!std::all_of(code->begin(), code->end(), is_lower_or_underscore)) return std::nullopt;
  return code;
}

std::string default_auth_error() { return "desktop_auth_invalid"; }

std::optional<std::string> oauth_landing_path(const OAuthCallback& callback, bool verifier_pending) {
  if (const auto* code = std::get_if<OAuthCallback::Code>(&callback.value)) {
    // A bad code is checked before the verifier, so "abc" gives invalid even when no verifier is
    // pending.
    if (!acceptable_code(code->code)) return "/login?error=desktop_auth_invalid";
    if (!verifier_pending) return "/login?error=desktop_auth_expired";
    return "/desktop-login#code=" + code->code;
  }
  if (const auto* error = std::get_if<OAuthCallback::Error>(&callback.value)) return "/login?error=" + error->code;
  return std::nullopt;
}

}  // namespace lv::oauth
