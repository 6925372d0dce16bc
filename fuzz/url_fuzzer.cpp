// Feeds arbitrary bytes to the URL parser. The first line is the input, the
// rest (if any) a base URL. Besides not crashing, every URL that parses must
// parse again from its own serialisation to the same serialisation, with the
// same parts, and its query must survive a form-urlencoded round trip.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "base/form_urlencoded.hpp"
#include "base/url.hpp"

namespace {

void check(bool ok) {
  if (!ok) std::abort();
}

void check_url(const lv::Url& url) {
  auto again = lv::parse_url(url.href());
  check(again.ok());
  check(again->href() == url.href());
  check(again->scheme() == url.scheme() && again->host() == url.host() && again->port() == url.port() &&
        again->path() == url.path() && again->query() == url.query() && again->fragment() == url.fragment() &&
        again->username() == url.username() && again->password() == url.password());
  (void)url.origin();

  auto pairs = lv::parse_form_urlencoded(url.query().value_or(""));
  auto text = lv::serialize_form_urlencoded(pairs);
  check(lv::parse_form_urlencoded(text) == pairs);
  lv::Url with_pairs = url;
  with_pairs.append_query_pairs(pairs);
  auto reparsed = lv::parse_url(with_pairs.href());
  check(reparsed.ok() && reparsed->href() == with_pairs.href());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  std::size_t newline = bytes.find('\n');
  std::string_view input = bytes.substr(0, newline);

  auto url = lv::parse_url(input);
  if (url.ok()) check_url(*url);

  if (newline != std::string_view::npos) {
    auto base = lv::parse_url(bytes.substr(newline + 1));
    if (base.ok()) {
      auto relative = lv::parse_url(input, *base);
      if (relative.ok()) check_url(*relative);
    }
  }
  return 0;
}
