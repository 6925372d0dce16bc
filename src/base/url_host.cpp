/*
 * Turns the host text of a URL into its serialised form. append_host picks the case: bracketed
 * text goes to the IPv6 parser and serialiser. A host of a non-special scheme is checked for
 * forbidden bytes and percent-encoded as written. Anything else is a domain: lower-cased directly
 * when it is plain ASCII, otherwise percent-decoded, repaired to UTF-8 and passed to
 * domain_to_ascii. A domain whose last label reads as a number is then reparsed as IPv4 and
 * rewritten in dotted decimal.
 */
#include "base/url_host.hpp"

#include <algorithm>
#include <array>
#include <optional>

#include "base/idna.hpp"
#include "base/percent_encoding.hpp"

namespace lv::url_detail {
namespace {

constexpr char kInvalidIpv4[] = "invalid IPv4 address";
constexpr char kInvalidIpv6[] = "invalid IPv6 address";
constexpr char kInvalidDomainChar[] = "invalid domain character";

bool is_digit(char c) { return c >= '0' && c <= '9'; }
int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Bytes refused in every host, opaque or domain; '%' is not among them, so an opaque host may
// carry percent-escapes.
constexpr bool is_forbidden_host_byte(unsigned char c) {
  switch (c) {
    case 0x00: case '\t': case '\n': case '\r': case ' ': case '#': case '/': case ':':
    case '<': case '>': case '?': case '@': case '[': case '\\': case ']': case '^': case '|':
      return true;
    default:
      return false;
  }
}

// A domain is stricter: after decoding and ToASCII it may hold no control byte, no DEL and no '%'.
constexpr bool is_forbidden_domain_byte(unsigned char c) {
  return is_forbidden_host_byte(c) || c < 0x20 || c == '%' || c == 0x7F;
}

// ---- IPv4 ----

// One dotted part: decimal, octal with a leading "0", or hexadecimal with
// "0x". Values beyond 32 bits are clamped; the caller rejects them anyway.
std::optional<std::uint64_t> parse_ipv4_number(std::string_view s) {
  // An empty part, as in "1..2", fails here. A lone "0" has size 1 and is decimal; "010" is octal
  // 8 and "0x10" hexadecimal 16.
  if (s.empty()) return std::nullopt;
  unsigned radix = 10;
  if (s.size() >= 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
    s.remove_prefix(2);
    radix = 16;
  } else if (s.size() >= 2 && s[0] == '0') {
    s.remove_prefix(1);
    radix = 8;
  }
  std::uint64_t value = 0;
  for (char c : s) {
    int d = hex_digit(c);
    // hex_digit accepts a-f whatever the radix, so this bound is what rejects "9" in octal or "a"
    // in decimal.
    if (d < 0 || static_cast<unsigned>(d) >= radix) return std::nullopt;
    value = value * radix + static_cast<unsigned>(d);
    // Without the clamp a long digit string would overflow uint64_t; the clamped value is still
    // above 2^32, so every bound in parse_ipv4 rejects it.
    if (value > 0xFFFFFFFFFull) value = 0xFFFFFFFFFull;  // clamp, stays "too large"
  }
  return value;
}

// Decides whether a domain must be parsed as IPv4: its last label, ignoring one trailing dot, is
// all decimal digits or a valid "0x" number. "a.1" and "1." qualify; "a.b", "." and "1.." (whose
// last label is empty once one dot is dropped) do not.
bool ends_in_a_number(std::string_view s) {
  if (!s.empty() && s.back() == '.') {
    s.remove_suffix(1);
    // A host of "." alone ends up empty here and is not a number.
    if (s.find('.') == std::string_view::npos && s.empty()) return false;
  }
  std::size_t dot = s.rfind('.');
  std::string_view last = dot == std::string_view::npos ? s : s.substr(dot + 1);
  if (last.empty()) return false;
  bool all_digits = true;
  for (char c : last) all_digits = all_digits && is_digit(c);
  if (all_digits) return true;
  return last.size() >= 2 && last[0] == '0' && (last[1] == 'x' || last[1] == 'X') && parse_ipv4_number(last).has_value();
}

// Takes up to four dot-separated numbers; one trailing dot is dropped first, and an empty part or
// a fifth part fails.
Result<std::uint32_t> parse_ipv4(std::string_view s) {
  if (!s.empty() && s.back() == '.') s.remove_suffix(1);
  std::array<std::uint64_t, 4> numbers{};
  std::size_t count = 0;
  std::size_t start = 0;
  while (true) {
    std::size_t dot = s.find('.', start);
    std::string_view part = s.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start);
    if (count == 4) return make_error(kInvalidIpv4);
    auto n = parse_ipv4_number(part);
    if (!n) return make_error(kInvalidIpv4);
    numbers[count++] = *n;
    if (dot == std::string_view::npos) break;
    start = dot + 1;
  }
  for (std::size_t i = 0; i + 1 < count; ++i) {
    if (numbers[i] > 255) return make_error(kInvalidIpv4);
  }
  std::uint64_t last = numbers[count - 1];
  // Every part but the last must fit a byte; the last fills all remaining bytes, so it must be
  // below 2^(8*(5-count)): 2^32 for one part, 2^8 for four.
  if (last >= (std::uint64_t{1} << (8 * (5 - count)))) return make_error(kInvalidIpv4);
  std::uint64_t address = last;
  // Earlier parts fill the high bytes in order. For "192.168.1", count is 3, last is 1 (below
  // 2^16) and the address is 192<<24 + 168<<16 + 1, written back as 192.168.0.1.
  for (std::size_t i = 0; i + 1 < count; ++i) address += numbers[i] << (8 * (3 - i));
  return static_cast<std::uint32_t>(address);
}

std::string serialize_ipv4(std::uint32_t address) {
  std::string out;
  for (int shift = 24; shift >= 0; shift -= 8) {
    out += std::to_string((address >> shift) & 0xFF);
    if (shift) out += '.';
  }
  return out;
}

// ---- IPv6 ----

Result<std::array<std::uint16_t, 8>> parse_ipv6(std::string_view s) {
  // Fills eight 16-bit pieces from the text inside the brackets. compress holds the piece index
  // where "::" stood; pieces after it are stored densely and moved to the end afterwards.
  std::array<std::uint16_t, 8> address{};
  std::size_t piece = 0;
  std::optional<std::size_t> compress;
  std::size_t p = 0;
  auto at = [&](std::size_t i) -> int { return i < s.size() ? static_cast<unsigned char>(s[i]) : -1; };
  // A leading ':' must begin "::"; piece and compress both become 1, so "::" alone yields all
  // zeros.
  if (at(p) == ':') {
    if (at(p + 1) != ':') return make_error(kInvalidIpv6);
    p += 2;
    compress = ++piece;
  }
  while (at(p) != -1) {
    if (piece == 8) return make_error(kInvalidIpv6);
    if (at(p) == ':') {
      // A second "::" fails.
      if (compress) return make_error(kInvalidIpv6);
      ++p;
      compress = ++piece;
      continue;
    }
    unsigned value = 0;
    std::size_t length = 0;
    // At most four hex digits make a piece; a fifth stays unread and the check on the next
    // character rejects it.
    while (length < 4 && at(p) != -1 && hex_digit(s[p]) >= 0) {
      value = value * 16 + static_cast<unsigned>(hex_digit(s[p]));
      ++p;
      ++length;
    }
    // A '.' means the rest is an embedded IPv4 address: the hex digits just read are re-read as
    // decimal, and it must fill the last two pieces, hence piece at most 6.
    if (at(p) == '.') {
      if (length == 0) return make_error(kInvalidIpv6);
      p -= length;
      if (piece > 6) return make_error(kInvalidIpv6);
      int numbers_seen = 0;
      while (at(p) != -1) {
        int ipv4_piece = -1;
        if (numbers_seen > 0) {
          if (at(p) == '.' && numbers_seen < 4) {
            ++p;
          } else {
            return make_error(kInvalidIpv6);
          }
        }
        // Each of the four numbers must start with a digit, stay at most 255 and have no leading
        // zero ("01" fails); two numbers fill one piece, high byte first.
        if (at(p) == -1 || !is_digit(s[p])) return make_error(kInvalidIpv6);
        while (at(p) != -1 && is_digit(s[p])) {
          int number = s[p] - '0';
          if (ipv4_piece == -1) {
            ipv4_piece = number;
          } else if (ipv4_piece == 0) {
            return make_error(kInvalidIpv6);
          } else {
            ipv4_piece = ipv4_piece * 10 + number;
          }
          if (ipv4_piece > 255) return make_error(kInvalidIpv6);
          ++p;
        }
        address[piece] = static_cast<std::uint16_t>(address[piece] * 0x100 + ipv4_piece);
        ++numbers_seen;
        if (numbers_seen == 2 || numbers_seen == 4) ++piece;
      }
      if (numbers_seen != 4) return make_error(kInvalidIpv6);
      break;
    }
    if (at(p) == ':') {
      ++p;
      // A single trailing ':' fails; "1::" is still accepted because its second ':' is read as the
      // compression at the top of the loop.
      if (at(p) == -1) return make_error(kInvalidIpv6);
    } else if (at(p) != -1) {
      return make_error(kInvalidIpv6);
    }
    address[piece++] = static_cast<std::uint16_t>(value);
  }
  // Moves the pieces parsed after "::" to the end. For "1::2", compress is 2 and piece ends at 3,
  // so one swap moves 2 into address[7], giving 1:0:0:0:0:0:0:2.
  if (compress) {
    std::size_t swaps = piece - *compress;
    piece = 7;
    while (piece != 0 && swaps > 0) {
      std::swap(address[piece], address[*compress + swaps - 1]);
      --piece;
      --swaps;
    }
  } else if (piece != 8) {
    return make_error(kInvalidIpv6);
  }
  return address;
}

std::string serialize_ipv6(const std::array<std::uint16_t, 8>& address) {
  // The first longest run of two or more zero pieces is written as "::".
  std::optional<std::size_t> compress;
  // best starts at 1 and the comparison is strict, so a single zero piece is never compressed and
  // a later run of equal length does not replace the first.
  std::size_t best = 1;
  for (std::size_t i = 0; i < 8;) {
    if (address[i] != 0) {
      ++i;
      continue;
    }
    std::size_t j = i;
    while (j < 8 && address[j] == 0) ++j;
    if (j - i > best) {
      best = j - i;
      compress = i;
    }
    i = j;
  }
  static constexpr char kHexLower[] = "0123456789abcdef";
  std::string out = "[";
  for (std::size_t i = 0; i < 8; ++i) {
    if (compress && i == *compress) {
      // The piece before the run has already written its ':', so one more suffices except at the
      // start; 1:0:0:0:0:0:0:2 becomes "[1::2]", and a run reaching the end leaves "1::".
      out += i == 0 ? "::" : ":";
      i += best - 1;
      continue;
    }
    std::uint16_t v = address[i];
    bool started = false;
    for (int shift = 12; shift >= 0; shift -= 4) {
      unsigned d = (v >> shift) & 0xF;
      // Leading zeros are dropped, but the last digit is always written, so a lone zero piece
      // prints as "0".
      if (d || started || shift == 0) {
        out += kHexLower[d];
        started = true;
      }
    }
    if (i != 7) out += ':';
  }
  out += ']';
  return out;
}

// Hosts of non-special schemes keep their text; only forbidden host bytes fail, and the rest is
// percent-encoded with the C0 control set.
Result<HostKind> append_opaque_host(std::string& out, std::string_view input) {
  for (char c : input) {
    if (is_forbidden_host_byte(static_cast<unsigned char>(c))) return make_error(kInvalidDomainChar);
  }
  percent_encode_append(out, input, EncodeSet::c0_control);
  return HostKind::opaque;
}

// Printable ASCII with nothing to decode and nothing forbidden: what almost
// every domain is made of. Such a domain's ASCII form is its lower-case form.
constexpr std::array<bool, 256> make_plain_domain_bytes() {
  std::array<bool, 256> t{};
  for (unsigned c = 0x21; c < 0x7F; ++c) t[c] = !is_forbidden_domain_byte(static_cast<unsigned char>(c));
  return t;
}
constexpr std::array<bool, 256> kPlainDomainByte = make_plain_domain_bytes();

char ascii_lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Appends the lower-case form of a plain domain; false, with `out` as it was,
// for any other text.
bool append_plain_domain(std::string& out, std::string_view s) {
  // Empty text is not plain, so it takes the general path.
  if (s.empty()) return false;
  const std::size_t start = out.size();
  // Writes straight into the new tail of out; resizing back to start on a non-plain byte leaves
  // out as it was.
  out.resize(start + s.size());
  char* to = out.data() + start;
  for (char c : s) {
    if (!kPlainDomainByte[static_cast<unsigned char>(c)]) {
      out.resize(start);
      return false;
    }
    *to++ = ascii_lower(c);
  }
  return true;
}

bool is_ascii(std::string_view s) {
  for (char c : s) {
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  }
  return true;
}

}  // namespace

Result<std::string> domain_to_ascii(std::string_view domain) {
  std::string result;
  if (is_ascii(domain)) {
    // An ASCII domain comes out of ToASCII lower-cased or, when it holds a
    // label ToASCII rejects (such as bad Punycode), is kept lower-cased as
    // written; either way the result is its lower-case form.
    result.resize(domain.size());
    std::transform(domain.begin(), domain.end(), result.begin(), ascii_lower);
  } else {
    auto converted = idna_to_ascii(domain);
    if (!converted) return converted.error();
    result = std::move(*converted);
  }
  // An empty result, such as from an empty input, fails.
  if (result.empty()) return make_error("empty host");
  // The converted form is checked, so a forbidden byte produced by decoding, like a "%2F" that
  // became '/', is rejected too.
  for (char c : result) {
    if (is_forbidden_domain_byte(static_cast<unsigned char>(c))) return make_error(kInvalidDomainChar);
  }
  return result;
}

Result<HostKind> append_host(std::string& out, std::string_view input, bool opaque) {
  // Brackets mean IPv6 for every scheme; a lone '[' fails the size check, and "[]" fails in
  // parse_ipv6 for having no pieces.
  if (!input.empty() && input.front() == '[') {
    if (input.size() < 2 || input.back() != ']') return make_error(kInvalidIpv6);
    auto address = parse_ipv6(input.substr(1, input.size() - 2));
    if (!address) return address.error();
    out += serialize_ipv6(*address);
    return HostKind::ipv6;
  }
  if (opaque) return append_opaque_host(out, input);
  const std::size_t start = out.size();
  // A plain domain comes out of the general path below as it does here,
  // without the copies.
  if (!append_plain_domain(out, input)) {
    // Percent-escapes are decoded before conversion, so "ex%41mple" becomes "exAmple" and then
    // "example"; bad UTF-8 from decoding is repaired rather than refused.
    std::string decoded = percent_decode(input);
    if (!is_valid_utf8(decoded)) decoded = utf8_repair(decoded);
    auto ascii = domain_to_ascii(decoded);
    if (!ascii) return ascii.error();
    out += *ascii;
  }
  // Only the text just appended is tested, since out may already hold the URL up to the host.
  if (!ends_in_a_number(std::string_view(out).substr(start))) return HostKind::domain;
  auto address = parse_ipv4(std::string_view(out).substr(start));
  if (!address) return address.error();
  out.resize(start);
  out += serialize_ipv4(*address);
  return HostKind::ipv4;
}

Result<Host> parse_host(std::string_view input, bool opaque) {
  Host host;
  auto kind = append_host(host.text, input, opaque);
  if (!kind) return kind.error();
  host.kind = *kind;
  return host;
}

}  // namespace lv::url_detail
