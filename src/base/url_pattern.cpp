/*
 * Compiles a restricted URL pattern and tests parsed URLs against it. compile reads scheme, host,
 * optional port, path, search and hash in that order, refusing anything but literal text and a few
 * '*' forms. It canonicalises each part as URL parsing would: lower-case scheme, host through the
 * URL host parser, default port dropped, and path, search and hash percent-encoded with the URL
 * encode sets. test then compares a URL's parts by plain string equality, or by prefix for a path
 * ending in '*'.
 */
#include "base/url_pattern.hpp"

#include <charconv>

#include "base/percent_encoding.hpp"
#include "base/url_host.hpp"

namespace lv {
namespace {

Error invalid(std::string_view why) { return make_error("invalid URL pattern: " + std::string(why)); }

bool is_alnum(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }
bool is_hex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// Literal characters the subset accepts: those that mean nothing in pattern
// syntax and that URL canonicalisation leaves as they are (besides non-ASCII
// text, which it percent-encodes the same way in patterns and URLs).
bool is_plain(char c, std::string_view extra) {
  return is_alnum(c) || static_cast<unsigned char>(c) >= 0x80 || std::string_view("-._~!$&'=,;").find(c) != std::string_view::npos ||
         extra.find(c) != std::string_view::npos;
}

// Checks literal text: only plain characters, and "%" only before two hex digits.
bool literal_ok(std::string_view text, std::string_view extra) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%') {
      // A '%' needs two hex digits after it; "%4" at the end or "%zz" fails.
      if (i + 2 >= text.size() || !is_hex(text[i + 1]) || !is_hex(text[i + 2])) return false;
      continue;
    }
    if (!is_plain(text[i], extra)) return false;
  }
  return true;
}

// Compares case-insensitively against the six spellings URL parsing treats as "." or "..", so
// "%2E%2e" counts.
bool is_dot_segment(std::string_view s) {
  std::string lower(s);
  for (char& c : lower) c = static_cast<char>((c >= 'A' && c <= 'Z') ? c - 'A' + 'a' : c);
  return lower == "." || lower == ".." || lower == "%2e" || lower == ".%2e" || lower == "%2e." || lower == "%2e%2e";
}

}  // namespace

bool UrlPattern::Component::matches(std::string_view value) const {
  if (any) return true;
  // A path pattern "/docs*" has prefix "/docs" and matches "/docs", "/docs/a" and also "/docsx".
  if (prefix_only) return value.substr(0, prefix.size()) == prefix;
  return value == prefix;
}

Result<UrlPattern> UrlPattern::compile(std::string_view text) {
  if (!is_valid_utf8(text)) return invalid("the text must be UTF-8");
  UrlPattern pattern;
  pattern.text_.assign(text);
  std::string_view rest = text;

  // Scheme, then "://".
  std::size_t colon = rest.find(':');
  if (colon == std::string_view::npos || colon == 0) return invalid("a scheme followed by \"://\" is required");
  std::string_view scheme = rest.substr(0, colon);
  // The first character must be a letter, the rest letters, digits, '-' or '.'.
  for (std::size_t i = 0; i < scheme.size(); ++i) {
    char c = scheme[i];
    bool ok = (i == 0) ? ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) : (is_alnum(c) || c == '-' || c == '.');
    if (!ok) return invalid("the scheme must be literal");
  }
  if (rest.substr(colon, 3) != "://") return invalid("a scheme followed by \"://\" is required");
  for (char c : scheme) pattern.scheme_ += static_cast<char>((c >= 'A' && c <= 'Z') ? c - 'A' + 'a' : c);
  rest.remove_prefix(colon + 3);
  const bool special = is_special_scheme(pattern.scheme_);

  // Host, then an optional port.
  if (rest.substr(0, rest.find_first_of("/?#")).find('@') != std::string_view::npos) {
    // Only text before the first '/', '?' or '#' is checked for '@', so an '@' in the path is
    // allowed.
    return invalid("user names and passwords are not supported");
  }
  std::size_t host_end = rest.find_first_of(":/?#");
  std::string_view host = rest.substr(0, host_end);
  rest.remove_prefix(host.size());
  if (host.empty()) return invalid("the host must not be empty");
  // Host characters are limited to letters, digits, non-ASCII and a few marks, and '%' is refused,
  // so bracketed IPv6 and escaped hosts fail here.
  if (!literal_ok(host, "") || host.find('%') != std::string_view::npos) return invalid("the host must be literal");
  // Non-special schemes get opaque hosts, as the URL parser would store them, so test can compare
  // hosts as strings.
  auto canonical_host = url_detail::parse_host(host, !special);
  if (!canonical_host) return invalid(canonical_host.error().message);
  pattern.host_ = std::move(canonical_host->text);
  if (pattern.scheme_ == "file" && pattern.host_ == "localhost") pattern.host_.clear();  // as file URLs read it

  if (!rest.empty() && rest.front() == ':') {
    rest.remove_prefix(1);
    std::size_t port_end = rest.find_first_of("/?#");
    std::string_view port = rest.substr(0, port_end);
    rest.remove_prefix(port.size());
    unsigned value = 0;
    // from_chars stops at the first non-digit and reports overflow, so ":80x" and ":99999999999"
    // fail, as does an empty port.
    auto [end, ec] = std::from_chars(port.data(), port.data() + port.size(), value);
    if (port.empty() || ec != std::errc() || end != port.data() + port.size() || value > 65535) {
      return invalid("the port must be a number");
    }
    auto def = default_port(pattern.scheme_);
    if (!(def && *def == value)) pattern.port_ = static_cast<std::uint16_t>(value);
  }

  // Path: literal segments, the last of which may end in "*".
  std::size_t path_end = rest.find_first_of("?#");
  std::string_view path = rest.substr(0, path_end);
  rest.remove_prefix(path.size());
  // A missing path or a lone "/" matches every path.
  if (path.empty() || path == "/") {
    pattern.path_.any = true;
  } else {
    if (path.front() != '/') return invalid("the path must start with \"/\"");
    if (path.back() == '*') {
      // A starred path may not be followed by a search.
      if (!rest.empty() && rest.front() == '?') return invalid("\"*?\" is not supported");
      path.remove_suffix(1);
      pattern.path_.prefix_only = true;
    }
    if (!literal_ok(path, "/@")) return invalid("the path must be literal text, optionally ending in \"*\"");
    // Segments are checked after the leading '/'; URL parsing resolves dot segments away, so a
    // literal one could never match.
    for (std::size_t start = 1; start <= path.size();) {
      std::size_t slash = path.find('/', start);
      std::string_view segment = path.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
      if (is_dot_segment(segment)) return invalid("the path must not hold \".\" or \"..\" segments");
      if (slash == std::string_view::npos) break;
      start = slash + 1;
    }
    // Encoded as URL paths are, so non-ASCII text compares equal; literal_ok has ensured every '%'
    // already begins an escape.
    pattern.path_.prefix = percent_encode(path, EncodeSet::path);
  }

  // Search and hash: literal text or "*"; left out or empty matches anything.
  auto literal_component = [](std::string_view value, EncodeSet set, Component& out) -> Status {
    // An empty search or hash, like a missing one, matches anything, including a URL with no query
    // or fragment.
    if (value.empty() || value == "*") {
      out.any = true;
      return {};
    }
    if (!literal_ok(value, "/@")) return invalid("the search and hash must be literal text or \"*\"");
    out.prefix = percent_encode(value, set);
    return {};
  };
  std::string_view search;
  if (!rest.empty() && rest.front() == '?') {
    std::size_t hash_at = rest.find('#');
    search = rest.substr(1, hash_at == std::string_view::npos ? std::string_view::npos : hash_at - 1);
    rest.remove_prefix(1 + search.size());
  }
  // Special schemes use the special-query encode set, which also encodes the apostrophe.
  if (auto s = literal_component(search, special ? EncodeSet::special_query : EncodeSet::query, pattern.search_); !s) {
    return s.error();
  }
  std::string_view hash;
  if (!rest.empty() && rest.front() == '#') hash = rest.substr(1);
  if (auto s = literal_component(hash, EncodeSet::fragment, pattern.hash_); !s) return s.error();
  return pattern;
}

// Ports compare as optionals, so a pattern without a port matches only URLs whose port() is
// absent: none given, or the default.
bool UrlPattern::test(const Url& url) const {
  // A URL without a host never matches: the pattern always names one.
  if (!url.has_host() || url.scheme() != scheme_ || url.host() != host_ || url.port() != port_) return false;
  // An absent query or fragment is compared as empty, so a literal search or hash never matches a
  // URL lacking one.
  return path_.matches(url.path()) && search_.matches(url.query().value_or("")) &&
         hash_.matches(url.fragment().value_or(""));
}

}  // namespace lv
