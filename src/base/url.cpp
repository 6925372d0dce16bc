/*
 * Parses URLs with the URL Standard's state machine. UrlBuilder writes the serialisation straight
 * into Url::href_ and records the offset where each part begins. parse_url first passes the input
 * through clean_input, then loops over states. Each step consumes input, changes state, or returns
 * through UrlBuilder::finish, which fixes the offsets of absent parts. The offsets always rise in
 * href order, scheme first and fragment last, and the Url accessors read slices between them. The
 * Url setters rebuild the text and parse it again.
 */
#include "base/url.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>
#include <limits>

#include "base/percent_encoding.hpp"
#include "base/url_host.hpp"

namespace lv {
namespace {

constexpr char kNoBase[] = "relative URL without a base";
constexpr char kEmptyHost[] = "empty host";
constexpr char kInvalidPort[] = "invalid port number";
constexpr char kTooLong[] = "URL too long";

// The int parameter lets the -1 that byte_at gives at the end simply fail the test.
bool is_alpha(int c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_digit(int c) { return c >= '0' && c <= '9'; }
char to_lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
bool is_scheme_char(char c) { return is_alpha(c) || is_digit(c) || c == '+' || c == '-' || c == '.'; }

// "|" is accepted as well as ":", but only ":" counts as the normalized form.
bool is_windows_drive_letter(std::string_view s) {
  return s.size() == 2 && is_alpha(static_cast<unsigned char>(s[0])) && (s[1] == ':' || s[1] == '|');
}
bool is_normalized_windows_drive_letter(std::string_view s) { return is_windows_drive_letter(s) && s[1] == ':'; }
// The two letters count as a drive only before the end or one of "/", "\", "?" or "#", so "c:x" is
// not one.
bool starts_with_windows_drive_letter(std::string_view s) {
  if (s.size() < 2 || !is_windows_drive_letter(s.substr(0, 2))) return false;
  if (s.size() == 2) return true;
  char c = s[2];
  return c == '/' || c == '\\' || c == '?' || c == '#';
}

bool equals_ignore_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (to_lower(a[i]) != to_lower(b[i])) return false;
  }
  return true;
}
// Comparing case-insensitively makes "%2E" a single dot as well.
bool is_single_dot(std::string_view s) { return s == "." || equals_ignore_case(s, "%2e"); }
bool is_double_dot(std::string_view s) {
  return s == ".." || equals_ignore_case(s, ".%2e") || equals_ignore_case(s, "%2e.") ||
         equals_ignore_case(s, "%2e%2e");
}

// The bytes the parser looks for when it reads a run of the input, one bit
// per kind of run, so that each byte costs one table lookup.
enum Stop : std::uint8_t {
  kStopPart = 1,         // "/", "?", "#": end an authority, host, port or path segment
  kStopSpecialPart = 2,  // the same and "\", in URLs of special schemes
  kStopOpaquePath = 4,   // "?", "#"
  kHostMark = 8,         // ":", "[", "]": a port, or brackets around an IPv6 address
  kAt = 16,              // "@", which ends userinfo
};

// A byte may carry several bits: "/" ends both kinds of part, and "?" ends a part, a special part
// and an opaque path.
constexpr std::array<std::uint8_t, 256> make_stops() {
  std::array<std::uint8_t, 256> t{};
  for (unsigned char c : {'/', '?', '#'}) t[c] |= kStopPart | kStopSpecialPart;
  t['\\'] |= kStopSpecialPart;
  for (unsigned char c : {'?', '#'}) t[c] |= kStopOpaquePath;
  for (unsigned char c : {':', '[', ']'}) t[c] |= kHostMark;
  t['@'] |= kAt;
  return t;
}
constexpr std::array<std::uint8_t, 256> kStops = make_stops();

// The cast keeps bytes at or above 0x80 at table indexes 128 to 255 instead of negative ones.
std::uint8_t stops_of(char c) { return kStops[static_cast<unsigned char>(c)]; }

// The position of the first byte of `input` at or after `from` that is one
// of `stop`, or the input's size.
std::size_t find_stop(std::string_view input, std::size_t from, std::uint8_t stop) {
  auto at = [&](std::size_t i) { return stops_of(input[i]) & stop; };
  while (from + 4 <= input.size() && !(at(from) | at(from + 1) | at(from + 2) | at(from + 3))) from += 4;
  while (from < input.size() && !at(from)) ++from;
  return from;
}

enum class State : std::uint8_t {
  scheme_start,
  no_scheme,
  special_relative_or_authority,
  path_or_authority,
  relative,
  relative_slash,
  special_authority_slashes,
  special_authority_ignore_slashes,
  authority,
  host,
  port,
  file,
  file_slash,
  file_host,
  path_start,
  path,
  opaque_path,
  query,
  fragment,
};

}  // namespace

// A port equal to its scheme's default is never written; the port state drops it.
std::optional<std::uint16_t> default_port(std::string_view scheme) {
  if (scheme == "http" || scheme == "ws") return 80;
  if (scheme == "https" || scheme == "wss") return 443;
  if (scheme == "ftp") return 21;
  return std::nullopt;
}

// "file" is special but has no default port.
bool is_special_scheme(std::string_view scheme) {
  return scheme == "http" || scheme == "https" || scheme == "ws" || scheme == "wss" || scheme == "ftp" ||
         scheme == "file";
}

// Writes the URL's serialisation while the parser reads the input. The parser
// meets the parts in the order they are serialised, so each is appended once,
// straight into the href, and the path being built is always its tail.
struct UrlBuilder {
  Url url;
  // Set only for the "file" scheme, and it turns on the drive-letter rules.
  bool file = false;

  std::string& out() { return url.href_; }
  // Offsets are stored in 32 bits. parse_url and finish cap the sizes so that every offset fits.
  std::uint32_t pos() const { return static_cast<std::uint32_t>(url.href_.size()); }
  bool special() const { return url.special_; }
  // What ends a host, port or path segment: "\\" too in special URLs.
  std::uint8_t part_stops() const { return special() ? kStopSpecialPart : kStopPart; }
  // The path while it is being written, the href's tail.
  std::string_view path() const { return std::string_view(url.href_).substr(url.path_start_); }

  // The scheme, lower-cased, and ":"; no authority until one is written.
  void start(std::string_view scheme) {
    std::string& h = out();
    h.assign(scheme);
    // The scheme is lower-cased in place after copying, so scheme_end_ below is its length and
    // indexes the ":".
    for (char& ch : h) ch = to_lower(ch);
    url.special_ = is_special_scheme(h);
    file = h == "file";
    url.scheme_end_ = pos();
    h += ':';
    end_authority();
  }
  // A relative URL's scheme is its base's.
  void start_from(const Url& base) {
    // The base's scheme is copied together with its ":", which is scheme_end_ + 1 bytes.
    out().assign(base.href_, 0, base.scheme_end_ + 1);
    url.scheme_end_ = base.scheme_end_;
    url.special_ = base.special_;
    file = base.scheme() == "file";
    end_authority();
  }

  void start_authority() {
    out() += "//";
    url.has_host_ = true;
    // All userinfo offsets start right after "//", so the userinfo reads as empty until
    // append_userinfo writes some.
    url.username_start_ = url.username_end_ = url.password_start_ = url.password_end_ = pos();
  }
  void append_userinfo(std::string_view username, std::string_view password) {
    if (username.empty() && password.empty()) return;
    percent_encode_append(out(), username, EncodeSet::userinfo);
    // Without a password, its start and end coincide, so the password slice is empty.
    url.username_end_ = url.password_start_ = url.password_end_ = pos();
    // An empty password drops the ":", so "u:@h" becomes "u@h".
    if (!password.empty()) {
      out() += ':';
      url.password_start_ = pos();
      percent_encode_append(out(), password, EncodeSet::userinfo);
      url.password_end_ = pos();
    }
    out() += '@';
  }
  // The host offsets and path_start_ are set even when the host fails, but parse_url then returns
  // the error.
  Status append_host(std::string_view host) {
    url.host_start_ = pos();
    auto kind = url_detail::append_host(out(), host, !special());
    url.host_end_ = pos();
    end_authority();
    if (!kind) return kind.error();
    return {};
  }
  void append_port(std::uint16_t port) {
    out() += ':';
    char digits[8];
    // A uint16 has at most five digits, which fit in the eight-byte buffer.
    auto end = std::to_chars(digits, digits + sizeof digits, port).ptr;
    out().append(digits, end);
    url.has_port_ = true;
    url.port_ = port;
    end_authority();
  }
  // "//" and an empty host: a file URL without one.
  void empty_host() {
    start_authority();
    url.host_start_ = url.host_end_ = pos();
    end_authority();
  }
  // The base's authority, which sits at the same offsets since the scheme is
  // the same. A base without a host has none to give.
  void copy_authority(const Url& base) {
    if (!base.has_host_) return;
    // Everything between the ":" and the path is copied at once: "//", any userinfo, the host and
    // the port.
    out().append(base.href_, base.scheme_end_ + 1, base.path_start_ - base.scheme_end_ - 1);
    url.has_host_ = true;
    url.username_start_ = base.username_start_;
    url.username_end_ = base.username_end_;
    url.password_start_ = base.password_start_;
    url.password_end_ = base.password_end_;
    url.host_start_ = base.host_start_;
    url.host_end_ = base.host_end_;
    url.has_port_ = base.has_port_;
    url.port_ = base.port_;
    end_authority();
  }
  // The path starts wherever the parts before it end.
  void end_authority() {
    // Without a host, every userinfo and host offset collapses to the current end, so those slices
    // are empty and sit just before the path.
    if (!url.has_host_) {
      url.username_start_ = url.username_end_ = url.password_start_ = url.password_end_ = url.host_start_ =
          url.host_end_ = pos();
    }
    // path_start_ moves with each call, so the last call before the path is written decides where
    // the path starts.
    url.path_start_ = pos();
  }

  void copy_query(const Url& base) {
    if (auto q = base.query()) {
      // The base's query is returned without its "?", and begin_query writes the "?" again.
      begin_query();
      out() += *q;
    }
  }
  void begin_query() {
    url.has_query_ = true;
    url.query_start_ = pos();
    out() += '?';
  }
  void begin_fragment() {
    // Without a query, query_start_ equals fragment_start_, so the query slice is empty.
    if (!url.has_query_) url.query_start_ = pos();
    url.has_fragment_ = true;
    url.fragment_start_ = pos();
    out() += '#';
  }

  // A URL with an opaque path that only gets a new fragment.
  void start_fragment_of(const Url& base) {
    url = base;
    // finish puts fragment_start_ at the end of the href when a URL has no fragment, so this
    // resize then keeps the whole base.
    out().resize(base.fragment_start_);
    url.has_fragment_ = false;
    begin_fragment();
  }
  void set_opaque_path() { url.opaque_path_ = true; }
  void clear_host() {
    // Used only after a file host, where no userinfo or port came before the host. The href then
    // ends in "//" and still counts as having a host.
    out().resize(url.host_start_);
    url.host_end_ = url.host_start_;
    end_authority();
  }
  // This also drops any query or fragment, but it is called only before either is written.
  void clear_path() { out().resize(url.path_start_); }

  bool path_is_single_drive_letter() const {
    std::string_view p = path();
    // Only a path of exactly "/C:" matches, and ".." leaves it as it is.
    return file && p.size() == 3 && p[0] == '/' && is_normalized_windows_drive_letter(p.substr(1));
  }
  void shorten_path() {
    if (path_is_single_drive_letter()) return;
    std::size_t slash = path().rfind('/');
    // The last segment is cut together with its slash: "/a/b" becomes "/a", "/a" becomes "", and
    // an empty path stays empty.
    if (slash != std::string_view::npos) out().resize(url.path_start_ + slash);
  }

  Result<Url> finish() {
    if (!url.has_fragment_) {
      // An absent fragment or query starts at the end of the href, so its slice is empty.
      url.fragment_start_ = pos();
      if (!url.has_query_) url.query_start_ = pos();
    }
    // A path starting with "//" would read back as an authority.
    if (!url.has_host_ && !url.opaque_path_ && url.path().starts_with("//")) {
      // For example, a hostless non-special path "//x" becomes "/.//x". Every offset after the
      // path then moves by the two inserted bytes.
      out().insert(url.path_start_, "/.");
      url.path_start_ += 2;
      url.query_start_ += 2;
      url.fragment_start_ += 2;
    }
    if (out().size() > std::numeric_limits<std::uint32_t>::max() / 2) return make_error(kTooLong);
    return std::move(url);
  }
};

namespace {

// Whether any of the 8 bytes of `word` is a C0 control or above 0x7F, the
// bytes that may need work; a word without either is skipped whole.
bool has_control_or_non_ascii(std::uint64_t word) {
  constexpr std::uint64_t kOnes = 0x0101010101010101ull;
  constexpr std::uint64_t kHighs = 0x8080808080808080ull;
  // A byte below 0x20 borrows when 0x20 is subtracted, which sets its high bit. A byte at or above
  // 0x80 has the high bit already, and OR-ing in the word keeps it. Space itself does not trigger
  // this, and inner spaces need no work.
  return ((word - kOnes * 0x20) | word) & kHighs;
}

// Strips leading and trailing C0 controls and spaces, drops every tab and
// newline, and repairs malformed UTF-8. One pass over the bytes, a word at a
// time, tells whether either is needed; most inputs need neither and are used
// as they are.
std::string_view clean_input(std::string_view input, std::string& storage) {
  while (!input.empty() && static_cast<unsigned char>(input.front()) <= 0x20) input.remove_prefix(1);
  while (!input.empty() && static_cast<unsigned char>(input.back()) <= 0x20) input.remove_suffix(1);
  bool has_tab_or_newline = false;
  bool has_non_ascii = false;
  auto check = [&](unsigned char b) {
    has_tab_or_newline |= b == '\t' || b == '\n' || b == '\r';
    has_non_ascii |= b >= 0x80;
  };
  std::size_t i = 0;
  for (; i + 8 <= input.size(); i += 8) {
    std::uint64_t word;
    std::memcpy(&word, input.data() + i, 8);
    // Words without such bytes are skipped whole. The others are checked byte by byte.
    if (!has_control_or_non_ascii(word)) continue;
    for (std::size_t k = i; k < i + 8; ++k) check(static_cast<unsigned char>(input[k]));
  }
  for (; i < input.size(); ++i) check(static_cast<unsigned char>(input[i]));  // at most 7
  const bool valid = !has_non_ascii || is_valid_utf8(input);
  // The result is then a view of the caller's input. Otherwise it views storage, which must
  // outlive it.
  if (!has_tab_or_newline && valid) return input;
  // UTF-8 is repaired first, and tabs and newlines are removed after that.
  storage = valid ? std::string(input) : utf8_repair(input);
  if (has_tab_or_newline) {
    std::erase_if(storage, [](char c) { return c == '\t' || c == '\n' || c == '\r'; });
  }
  return storage;
}

}  // namespace

// The URL Standard's state machine. States that read a run of the input (a
// host, a path segment, a query) find its end first and handle it whole.
Result<Url> parse_url(std::string_view raw_input, const Url* base) {
  std::string storage;
  const std::string_view input = clean_input(raw_input, storage);
  // This limit and finish's limit keep every offset within 32 bits even after the base's text is
  // added.
  if (input.size() > std::numeric_limits<std::uint32_t>::max() / 4) return make_error(kTooLong);

  UrlBuilder b;
  b.out().reserve(input.size() + (base != nullptr ? base->href().size() : 0) + 8);
  State state = State::scheme_start;
  const std::size_t n = input.size();
  std::size_t p = 0;
  const bool base_is_file = base != nullptr && base->scheme() == "file";
  // Past the end this gives -1, which no character comparison matches, so every state sees it as
  // end of input.
  auto byte_at = [&](std::size_t i) -> int { return i < n ? static_cast<unsigned char>(input[i]) : -1; };

  // Each pass either consumes input, switches state, or returns. The run states return through
  // finish when they reach the end.
  while (true) {
    const int c = byte_at(p);
    const bool eof = c == -1;

    switch (state) {
      case State::scheme_start: {
        std::size_t end = 0;
        if (is_alpha(c)) {
          end = 1;
          while (end < n && is_scheme_char(input[end])) ++end;
        }
        // A scheme must start with a letter and end at a ":", as in "a1+b:x". Otherwise p stays 0
        // and no_scheme reads the whole input again as relative.
        if (end == 0 || byte_at(end) != ':') {
          state = State::no_scheme;
          break;
        }
        b.start(input.substr(0, end));
        p = end + 1;
        if (b.file) {
          state = State::file;
        } else if (b.special() && base != nullptr && base->scheme() == b.url.scheme()) {
          state = State::special_relative_or_authority;
        } else if (b.special()) {
          state = State::special_authority_slashes;
        } else if (byte_at(p) == '/') {
          state = State::path_or_authority;
          ++p;
        } else {
          // A non-special scheme without a "/" has an opaque path, as in "mailto:x".
          b.set_opaque_path();
          state = State::opaque_path;
        }
        break;
      }

      case State::no_scheme:
        // Against an opaque base, only a fragment works: "#x" against "mailto:a" gives
        // "mailto:a#x".
        if (base == nullptr || (base->has_opaque_path() && c != '#')) return make_error(kNoBase);
        if (base->has_opaque_path()) {
          b.start_fragment_of(*base);
          state = State::fragment;
          ++p;
        } else if (!base_is_file) {
          state = State::relative;
        } else {
          // The builder is still empty here, so the URL starts afresh with the scheme "file".
          b.start("file");
          state = State::file;
        }
        break;

      case State::special_relative_or_authority:
        // Two slashes begin a new authority. Anything else, such as "http:/x" or "http:x",
        // resolves against the base.
        if (c == '/' && byte_at(p + 1) == '/') {
          state = State::special_authority_ignore_slashes;
          p += 2;
        } else {
          state = State::relative;
        }
        break;

      case State::path_or_authority:
        if (c == '/') {
          state = State::authority;
          ++p;
        } else {
          state = State::path;
        }
        break;

      case State::relative:
        b.start_from(*base);
        // A leading slash means the base's path is not used.
        if (c == '/' || (b.special() && c == '\\')) {
          state = State::relative_slash;
          ++p;
          break;
        }
        b.copy_authority(*base);
        b.out() += base->path();
        // "?q" keeps the base's path and replaces its query.
        if (c == '?') {
          b.begin_query();
          state = State::query;
          ++p;
        } else if (c == '#') {
          // "#f" keeps the base's path and query.
          b.copy_query(*base);
          b.begin_fragment();
          state = State::fragment;
          ++p;
        } else if (!eof) {
          // Other text drops the base's last segment: "x" against "/dir/page" gives "/dir/x".
          b.shorten_path();
          state = State::path;
        } else {
          // Empty input gives the base without its fragment.
          b.copy_query(*base);
          return b.finish();
        }
        break;

      case State::relative_slash:
        // In special URLs "/" and "\" mix freely, so "/\h" also starts an authority.
        if (b.special() && (c == '/' || c == '\\')) {
          state = State::special_authority_ignore_slashes;
          ++p;
        } else if (c == '/') {
          state = State::authority;
          ++p;
        } else {
          // The path state writes a "/" before each segment, so the slash already consumed is not
          // read again.
          b.copy_authority(*base);
          state = State::path;
        }
        break;

      case State::special_authority_slashes:
        // Missing slashes are tolerated, so "http:h" reads "h" as the host when the base is not
        // http.
        if (c == '/' && byte_at(p + 1) == '/') p += 2;
        state = State::special_authority_ignore_slashes;
        break;

      case State::special_authority_ignore_slashes:
        while (p < n && (input[p] == '/' || input[p] == '\\')) ++p;
        state = State::authority;
        break;

      case State::authority: {
        // Everything before the authority's last "@" is userinfo; an earlier
        // "@" belongs to it and is percent-encoded there.
        const std::uint8_t stop = b.part_stops();
        std::size_t end = p;
        std::size_t at = std::string_view::npos;
        for (; end < n; ++end) {
          const std::uint8_t kind = stops_of(input[end]) & (stop | kAt);
          if (kind & stop) break;
          if (kind) at = end - p;
        }
        const std::string_view authority = input.substr(p, end - p);
        b.start_authority();
        if (at != std::string_view::npos) {
          const std::string_view userinfo = authority.substr(0, at);
          // The first ":" splits the username from the password, and later colons stay in the
          // password as "%3A".
          const std::size_t colon = userinfo.find(':');
          b.append_userinfo(userinfo.substr(0, colon),
                            colon == std::string_view::npos ? std::string_view() : userinfo.substr(colon + 1));
          if (at + 1 == authority.size()) return make_error(kEmptyHost);
          // Without any "@", p stays put and the whole authority is read as the host.
          p += at + 1;
        }
        state = State::host;
        break;
      }

      case State::host: {
        const std::uint8_t stop = b.part_stops();
        std::size_t end = p;
        bool inside_brackets = false;
        for (; end < n; ++end) {
          const std::uint8_t kind = stops_of(input[end]) & (stop | kHostMark);
          if (kind == 0) continue;
          if (kind & stop) break;
          const char ch = input[end];
          // A ":" inside brackets does not end the host, so "[::1]:8080" splits at the colon after
          // "]".
          if (ch == ':' && !inside_brackets) break;
          if (ch == '[') inside_brackets = true;
          if (ch == ']') inside_brackets = false;
        }
        const std::string_view host = input.substr(p, end - p);
        const bool port_follows = byte_at(end) == ':';
        if (host.empty() && (port_follows || b.special())) return make_error(kEmptyHost);
        if (auto status = b.append_host(host); !status) return status.error();
        p = port_follows ? end + 1 : end;
        state = port_follows ? State::port : State::path_start;
        break;
      }

      case State::port: {
        std::size_t end = p;
        std::uint32_t value = 0;
        for (; end < n && is_digit(input[end]); ++end) {
          // Saturates well above 65535, so long runs of digits cannot overflow.
          value = std::min<std::uint32_t>(value * 10 + static_cast<std::uint32_t>(input[end] - '0'), 1000000);
        }
        // Digits must run up to a part stop or the end, so "h:8a" fails.
        if (end < n && !(stops_of(input[end]) & b.part_stops())) return make_error(kInvalidPort);
        // An empty port, as in "h:/", is accepted and no port is written.
        if (end > p) {
          if (value > 65535) return make_error(kInvalidPort);
          auto def = default_port(b.url.scheme());
          if (!(def && *def == value)) b.append_port(static_cast<std::uint16_t>(value));
        }
        p = end;
        state = State::path_start;
        break;
      }

      case State::file:
        if (c == '/' || c == '\\') {
          state = State::file_slash;
          ++p;
        } else if (base_is_file) {
          b.copy_authority(*base);
          b.out() += base->path();
          if (c == '?') {
            b.begin_query();
            state = State::query;
            ++p;
          } else if (c == '#') {
            b.copy_query(*base);
            b.begin_fragment();
            state = State::fragment;
            ++p;
          } else if (!eof) {
            // Input that starts with a drive letter, as in "C:/x", replaces the base's whole path.
            // Other text drops only its last segment.
            if (!starts_with_windows_drive_letter(input.substr(p))) {
              b.shorten_path();
            } else {
              b.clear_path();
            }
            state = State::path;
          } else {
            b.copy_query(*base);
            return b.finish();
          }
        } else {
          b.empty_host();
          state = State::path;
        }
        break;

      case State::file_slash:
        if (c == '/' || c == '\\') {
          state = State::file_host;
          ++p;
          break;
        }
        if (base_is_file) {
          b.copy_authority(*base);
          if (!starts_with_windows_drive_letter(input.substr(p))) {
            std::string_view base_path = base->path();
            std::size_t next = base_path.find('/', 1);
            std::string_view first =
                base_path.empty() ? std::string_view()
                                  : base_path.substr(1, next == std::string_view::npos ? std::string_view::npos
                                                                                       : next - 1);
            if (!base_path.empty() && is_normalized_windows_drive_letter(first)) {
              b.out() += '/';
              b.out() += first;
            }
          }
        } else {
          b.empty_host();
        }
        state = State::path;
        break;

      case State::file_host: {
        const std::size_t end = find_stop(input, p, kStopSpecialPart);
        const std::string_view host = input.substr(p, end - p);
        if (is_windows_drive_letter(host)) {
          // Not a host but the path's first segment, read again as such.
          b.empty_host();
          state = State::path;
          break;
        }
        if (host.empty()) {
          b.empty_host();
        } else {
          b.start_authority();
          if (auto status = b.append_host(host); !status) return status.error();
          // "localhost" is the local machine, as no host is.
          if (b.url.host() == "localhost") b.clear_host();
        }
        p = end;
        state = State::path_start;
        break;
      }

      case State::path_start:
        if (b.special()) {
          state = State::path;
          if (c == '/' || c == '\\') ++p;
        } else if (c == '?') {
          b.begin_query();
          state = State::query;
          ++p;
        } else if (c == '#') {
          b.begin_fragment();
          state = State::fragment;
          ++p;
        } else if (!eof) {
          state = State::path;
          if (c == '/') ++p;
        } else {
          return b.finish();
        }
        break;

      case State::path: {
        // One segment up to the next "/" (or "\"), "?", "#" or the end. Percent-
        // encoding leaves the dots and "%2e" of a dot segment as they are, so
        // the segment is checked as written.
        const std::size_t end = find_stop(input, p, b.part_stops());
        const std::string_view segment = input.substr(p, end - p);
        const int stop = byte_at(end);
        const bool slash = stop == '/' || (b.special() && stop == '\\');
        // Checking the size first means only short segments reach the case-insensitive compares,
        // and "%2e%2e" is the longest at six bytes.
        if (segment.size() <= 6 && is_double_dot(segment)) {
          b.shorten_path();
          // A final ".." keeps a trailing slash: "/a/b/.." gives "/a/", while "/a/b/../c" gives
          // "/a/c".
          if (!slash) b.out() += '/';
        } else if (segment.size() <= 3 && is_single_dot(segment)) {
          if (!slash) b.out() += '/';
        } else {
          const bool first = b.path().empty();
          b.out() += '/';
          // A drive letter as a file path's first segment is normalized, so "C|" becomes "C:".
          if (b.file && first && is_windows_drive_letter(segment)) {
            b.out() += segment[0];
            b.out() += ':';
          } else {
            percent_encode_append(b.out(), segment, EncodeSet::path);
          }
        }
        // p skips the stop byte. At the end p passes n, but the state returns before reading
        // again.
        p = end + 1;
        // In non-special URLs "\" is not a stop, so it stays inside the segment.
        if (stop == '?') {
          b.begin_query();
          state = State::query;
        } else if (stop == '#') {
          b.begin_fragment();
          state = State::fragment;
        } else if (stop == -1) {
          return b.finish();
        }
        break;
      }

      case State::opaque_path: {
        const std::size_t end = find_stop(input, p, kStopOpaquePath);
        std::string_view run = input.substr(p, end - p);
        // A space just before the query or fragment is encoded, so that it
        // survives the trimming of a later parse.
        const bool space_before_stop = end < n && !run.empty() && run.back() == ' ';
        if (space_before_stop) run.remove_suffix(1);
        // Only controls and non-ASCII bytes are encoded, so "mailto:a b" keeps its space unless
        // the space comes right before "?" or "#".
        percent_encode_append(b.out(), run, EncodeSet::c0_control);
        if (space_before_stop) b.out() += "%20";
        p = end + 1;
        if (end == n) return b.finish();
        if (input[end] == '?') {
          b.begin_query();
          state = State::query;
        } else {
          b.begin_fragment();
          state = State::fragment;
        }
        break;
      }

      case State::query: {
        // The query runs to the first "#" or, when there is none, to the end, because find returns
        // npos, which is larger than n.
        const std::size_t end = std::min(input.find('#', p), n);
        percent_encode_append(b.out(), input.substr(p, end - p),
                              b.special() ? EncodeSet::special_query : EncodeSet::query);
        if (end == n) return b.finish();
        b.begin_fragment();
        p = end + 1;
        state = State::fragment;
        break;
      }

      case State::fragment:
        percent_encode_append(b.out(), input.substr(std::min(p, n)), EncodeSet::fragment);
        return b.finish();
    }
  }
}

std::optional<std::string_view> Url::query() const {
  if (!has_query_) return std::nullopt;
  // The "?" is excluded. A bare "?" gives a present but empty query, which differs from an absent
  // one.
  return view(query_start_ + 1, fragment_start_);
}

std::optional<std::string_view> Url::fragment() const {
  if (!has_fragment_) return std::nullopt;
  return view(fragment_start_ + 1, static_cast<std::uint32_t>(href_.size()));
}

std::string Url::origin() const {
  std::string_view s = scheme();
  if (s == "blob") {
    // The blob's path is parsed as a URL without a base, and only an http or https inner URL lends
    // its origin.
    auto inner = parse_url(path());
    if (inner && (inner->scheme() == "http" || inner->scheme() == "https")) return inner->origin();
    return "null";
  }
  if (!special_ || s == "file") return "null";
  std::string out(s);
  out += "://";
  out += host();
  // has_port_ is set only for a port that differs from the default, so the origin omits default
  // ports.
  if (has_port_) {
    out += ':';
    out += std::to_string(port_);
  }
  return out;
}

// The changed text is parsed again, so the parts and their offsets always
// agree with what a parse of the new serialisation gives.
void Url::replace_from(std::size_t from, std::string_view tail) {
  std::string text = href_.substr(0, from);
  text += tail;
  // The text is parsed without a base. When that parse fails, the URL keeps its old value.
  if (auto reparsed = parse_url(text)) *this = std::move(*reparsed);
}

void Url::set_query(std::optional<std::string_view> query) {
  std::string tail;
  if (query) {
    tail += '?';
    percent_encode_append(tail, *query, special_ ? EncodeSet::special_query : EncodeSet::query);
  }
  // The fragment is kept behind the new query.
  tail += std::string_view(href_).substr(fragment_start_);
  // std::nullopt removes the "?" entirely, while an empty query keeps a bare "?".
  replace_from(query_start_, tail);
}

void Url::set_fragment(std::optional<std::string_view> fragment) {
  std::string tail;
  if (fragment) {
    tail += '#';
    percent_encode_append(tail, *fragment, EncodeSet::fragment);
  }
  replace_from(fragment_start_, tail);
}

void Url::append_query_pairs(std::span<const FormPair> pairs) {
  // Existing pairs come first and the new pairs are appended after them.
  std::vector<FormPair> all = parse_form_urlencoded(query().value_or(""));
  all.insert(all.end(), pairs.begin(), pairs.end());
  std::string serialized = serialize_form_urlencoded(all);
  // An empty serialisation removes the query instead of leaving a bare "?".
  set_query(serialized.empty() ? std::nullopt : std::optional<std::string_view>(serialized));
}

}  // namespace lv
