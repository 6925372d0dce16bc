// Feeds arbitrary bytes to the URL pattern compiler: the first line is the
// pattern, the rest a URL to test against it. Neither may crash, and a pattern
// that compiles must match its own text read as a URL (when it reads as one;
// "file://h:1/" compiles, as the standard has it, and matches nothing): both sides canonicalise
// hosts, ports, paths, queries and fragments the same way.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "base/url.hpp"
#include "base/url_pattern.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  std::size_t newline = bytes.find('\n');
  auto pattern = lv::UrlPattern::compile(bytes.substr(0, newline));
  if (!pattern.ok()) return 0;
  auto own = lv::parse_url(bytes.substr(0, newline));
  if (own.ok() && !pattern->test(*own)) std::abort();
  if (newline != std::string_view::npos) {
    auto url = lv::parse_url(bytes.substr(newline + 1));
    if (url.ok()) (void)pattern->test(*url);
  }
  return 0;
}
