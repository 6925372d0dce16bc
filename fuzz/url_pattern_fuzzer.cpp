// Feeds arbitrary bytes to the URL pattern compiler: the first line is the
// pattern, the rest a URL to test against it. Neither may crash.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "base/url.hpp"
#include "base/url_pattern.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  std::size_t newline = bytes.find('\n');
  auto pattern = lv::UrlPattern::compile(bytes.substr(0, newline));
  if (!pattern.ok()) return 0;
  if (newline != std::string_view::npos) {
    auto url = lv::parse_url(bytes.substr(newline + 1));
    if (url.ok()) (void)pattern->test(*url);
  }
  return 0;
}
