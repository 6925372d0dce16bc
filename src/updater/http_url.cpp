/*
 * Checks update URLs for a transport that follows redirects itself. Both functions parse first and
 * then reject any scheme but http and https. A redirect is also refused when it drops from https
 * to http.
 */
#include "updater/http_url.hpp"

#include <string>

namespace lv::updater {
namespace {

Result<Url> only_http(Result<Url> url, std::string_view text) {
  // The message names the text itself, since a failed parse leaves no URL to show.
  if (!url) return make_error("invalid URL " + std::string(text) + ": " + url.error().message);
  if (url->scheme() != "http" && url->scheme() != "https") {
    return make_error("unsupported URL scheme \"" + std::string(url->scheme()) + "\": only http and https are fetched");
  }
  return url;
}

}  // namespace

Result<Url> request_url(std::string_view text) { return only_http(parse_url(text), text); }

Result<Url> redirect_target(const Url& from, std::string_view location) {
  // Parsing against `from` resolves a relative Location, so "/b" keeps the scheme and host of
  // `from`.
  auto to = only_http(parse_url(location, from), location);
  if (!to) return to;
  if (from.scheme() == "https" && to->scheme() == "http") {
    return make_error("refused a redirect from https to plain http: " + std::string(to->href()));
  }
  return to;
}

}  // namespace lv::updater
