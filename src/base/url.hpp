// URLs as web browsers read them: the URL Standard's parser, its serialisation
// and the parts of a URL the rest of the program looks at.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "base/form_urlencoded.hpp"
#include "base/result.hpp"

namespace lv {

// A parsed URL. Immutable except for its query; every accessor returns a view
// into the URL's own serialisation, so it lives as long as the URL does.
class Url {
 public:
  // The whole serialisation (the normalised URL text).
  std::string_view href() const { return href_; }
  // Scheme in lower case, without ":".
  std::string_view scheme() const { return view(0, scheme_end_); }
  std::string_view username() const { return view(username_start_, username_end_); }
  std::string_view password() const { return view(password_start_, password_end_); }
  // The host as text: a lower-case ASCII domain, a dotted IPv4 address, an
  // IPv6 address in brackets, or for other schemes the host as written
  // (percent-encoded). Empty when absent, and for file URLs without one.
  bool has_host() const { return has_host_; }
  std::string_view host() const { return view(host_start_, host_end_); }
  // The port; absent when none was given or it is the scheme's default.
  std::optional<std::uint16_t> port() const {
    return has_port_ ? std::optional<std::uint16_t>(port_) : std::nullopt;
  }
  // The path as serialised ("/a/b"), or the opaque path of a URL such as
  // "mailto:x" (no "/" after the scheme).
  std::string_view path() const { return view(path_start_, query_start_); }
  bool has_opaque_path() const { return opaque_path_; }
  // Query without "?" and fragment without "#"; absent when the URL has none.
  std::optional<std::string_view> query() const;
  std::optional<std::string_view> fragment() const;

  // http, https, ws, wss, ftp and file: the schemes with hosts and
  // hierarchical paths that the parser treats specially.
  bool is_special() const { return special_; }
  // The origin's ASCII serialisation: scheme "://" host [":" port] for http,
  // https, ws, wss and ftp (and blob URLs of those), else "null".
  std::string origin() const;

  // Replaces the query with `query`, percent-encoding what a parsed query
  // would; nullopt removes it (and the "?").
  void set_query(std::optional<std::string_view> query);
  // Adds name/value pairs to the query as a form (application/
  // x-www-form-urlencoded) would: the existing query is read as pairs, the new
  // ones are appended, and the whole is written back.
  void append_query_pairs(std::span<const FormPair> pairs);
  // Replaces the fragment; nullopt removes it (and the "#").
  void set_fragment(std::optional<std::string_view> fragment);

  friend bool operator==(const Url& a, const Url& b) { return a.href_ == b.href_; }

 private:
  friend struct UrlBuilder;
  void replace_from(std::size_t from, std::string_view tail);
  std::string_view view(std::size_t from, std::size_t to) const {
    return std::string_view(href_).substr(from, to - from);
  }

  std::string href_;
  // Offsets into href_: scheme [0, scheme_end_), then the parts in order.
  // query_start_ and fragment_start_ point at "?" / "#", or equal the end of
  // the preceding part when absent.
  std::uint32_t scheme_end_ = 0;
  std::uint32_t username_start_ = 0, username_end_ = 0;
  std::uint32_t password_start_ = 0, password_end_ = 0;
  std::uint32_t host_start_ = 0, host_end_ = 0;
  std::uint32_t path_start_ = 0, query_start_ = 0, fragment_start_ = 0;
  std::uint16_t port_ = 0;
  bool has_port_ = false;
  bool has_host_ = false;
  bool has_query_ = false;
  bool has_fragment_ = false;
  bool opaque_path_ = false;
  bool special_ = false;
};

// Parses `input` (UTF-8; malformed sequences read as U+FFFD), resolved against
// `base` when given. Fails with a short text such as "relative URL without a
// base" or "invalid port number".
Result<Url> parse_url(std::string_view input, const Url* base = nullptr);
inline Result<Url> parse_url(std::string_view input, const Url& base) { return parse_url(input, &base); }

// The default port of a special scheme, if it has one.
std::optional<std::uint16_t> default_port(std::string_view scheme);
bool is_special_scheme(std::string_view scheme);

}  // namespace lv
