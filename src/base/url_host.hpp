// A URL's host: the host parser and the host serialiser. Used by the URL
// parser; the forms it produces are those a URL's host() returns.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "base/result.hpp"

namespace lv::url_detail {

enum class HostKind : std::uint8_t { domain, ipv4, ipv6, opaque, empty };

struct Host {
  HostKind kind = HostKind::empty;
  std::string text;  // serialised: "[...]" around an IPv6 address
};

// Parses the host text of a URL. `opaque` is true for non-special schemes,
// whose hosts are kept as written (percent-encoded) rather than as domains.
Result<Host> parse_host(std::string_view input, bool opaque);
// The same, appending the serialised host to `out` rather than making a
// string of its own: the URL parser writes it straight into the URL. On
// failure `out` holds a partial host.
Result<HostKind> append_host(std::string& out, std::string_view input, bool opaque);

// The domain-to-ASCII step alone (lenient, as URLs use it).
Result<std::string> domain_to_ascii(std::string_view domain);

}  // namespace lv::url_detail
