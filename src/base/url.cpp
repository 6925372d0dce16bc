#include "base/url.hpp"

#include <algorithm>
#include <limits>

#include "base/percent_encoding.hpp"
#include "base/url_host.hpp"

namespace lv {
namespace {

using url_detail::HostKind;

constexpr char kNoBase[] = "relative URL without a base";
constexpr char kEmptyHost[] = "empty host";
constexpr char kInvalidPort[] = "invalid port number";
constexpr char kTooLong[] = "URL too long";

bool is_alpha(int c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_digit(int c) { return c >= '0' && c <= '9'; }
char to_lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool is_windows_drive_letter(std::string_view s) {
  return s.size() == 2 && is_alpha(static_cast<unsigned char>(s[0])) && (s[1] == ':' || s[1] == '|');
}
bool is_normalized_windows_drive_letter(std::string_view s) { return is_windows_drive_letter(s) && s[1] == ':'; }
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
bool is_single_dot(std::string_view s) { return s == "." || equals_ignore_case(s, "%2e"); }
bool is_double_dot(std::string_view s) {
  return s == ".." || equals_ignore_case(s, ".%2e") || equals_ignore_case(s, "%2e.") ||
         equals_ignore_case(s, "%2e%2e");
}

enum class State : std::uint8_t {
  scheme_start,
  scheme,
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

std::optional<std::uint16_t> default_port(std::string_view scheme) {
  if (scheme == "http" || scheme == "ws") return 80;
  if (scheme == "https" || scheme == "wss") return 443;
  if (scheme == "ftp") return 21;
  return std::nullopt;
}

bool is_special_scheme(std::string_view scheme) {
  return scheme == "http" || scheme == "https" || scheme == "ws" || scheme == "wss" || scheme == "ftp" ||
         scheme == "file";
}

// The URL's parts while it is being parsed; serialised into a Url at the end.
struct UrlBuilder {
  std::string scheme;
  std::string username;
  std::string password;
  bool has_host = false;
  std::string host;
  bool has_port = false;
  std::uint16_t port = 0;
  std::string path;  // "/seg/seg" or the opaque path
  bool opaque_path = false;
  bool has_query = false;
  std::string query;
  bool has_fragment = false;
  std::string fragment;
  bool special = false;

  void take_authority_from(const Url& base) {
    username.assign(base.username());
    password.assign(base.password());
    has_host = base.has_host();
    host.assign(base.host());
    has_port = base.has_port_;
    port = base.port_;
  }

  bool path_is_single_drive_letter() const {
    return scheme == "file" && path.size() == 3 && path[0] == '/' &&
           is_normalized_windows_drive_letter(std::string_view(path).substr(1));
  }

  void shorten_path() {
    if (path_is_single_drive_letter()) return;
    std::size_t slash = path.rfind('/');
    if (slash != std::string::npos) path.resize(slash);
  }

  std::string_view first_segment() const {
    if (path.empty()) return {};
    std::string_view p(path);
    std::size_t next = p.find('/', 1);
    return p.substr(1, next == std::string_view::npos ? std::string_view::npos : next - 1);
  }

  static Result<Url> build(UrlBuilder& b) {
    Url u;
    std::string& h = u.href_;
    h.reserve(b.scheme.size() + b.username.size() + b.password.size() + b.host.size() + b.path.size() +
              b.query.size() + b.fragment.size() + 16);
    h += b.scheme;
    u.scheme_end_ = static_cast<std::uint32_t>(h.size());
    h += ':';
    auto pos = [&h] { return static_cast<std::uint32_t>(h.size()); };
    u.username_start_ = u.username_end_ = u.password_start_ = u.password_end_ = u.host_start_ = u.host_end_ = pos();
    if (b.has_host) {
      h += "//";
      u.username_start_ = pos();
      if (!b.username.empty() || !b.password.empty()) {
        h += b.username;
        u.username_end_ = pos();
        if (!b.password.empty()) {
          h += ':';
          u.password_start_ = pos();
          h += b.password;
          u.password_end_ = pos();
        } else {
          u.password_start_ = u.password_end_ = pos();
        }
        h += '@';
      } else {
        u.username_end_ = u.password_start_ = u.password_end_ = pos();
      }
      u.host_start_ = pos();
      h += b.host;
      u.host_end_ = pos();
      if (b.has_port) {
        h += ':';
        h += std::to_string(b.port);
      }
    } else if (!b.opaque_path && b.path.size() >= 2 && b.path[0] == '/' && b.path[1] == '/') {
      h += "/.";
    }
    u.path_start_ = pos();
    h += b.path;
    u.query_start_ = pos();
    if (b.has_query) {
      h += '?';
      h += b.query;
    }
    u.fragment_start_ = pos();
    if (b.has_fragment) {
      h += '#';
      h += b.fragment;
    }
    if (h.size() > std::numeric_limits<std::uint32_t>::max() / 2) return make_error(kTooLong);
    u.has_host_ = b.has_host;
    u.has_port_ = b.has_port;
    u.port_ = b.port;
    u.has_query_ = b.has_query;
    u.has_fragment_ = b.has_fragment;
    u.opaque_path_ = b.opaque_path;
    u.special_ = b.special;
    return u;
  }
};

namespace {

// Strips leading and trailing C0 controls and spaces, drops every tab and
// newline, and repairs malformed UTF-8.
std::string_view clean_input(std::string_view input, std::string& storage) {
  while (!input.empty() && static_cast<unsigned char>(input.front()) <= 0x20) input.remove_prefix(1);
  while (!input.empty() && static_cast<unsigned char>(input.back()) <= 0x20) input.remove_suffix(1);
  bool has_tab_or_newline = input.find_first_of("\t\n\r") != std::string_view::npos;
  bool valid = is_valid_utf8(input);
  if (!has_tab_or_newline && valid) return input;
  storage = valid ? std::string(input) : utf8_repair(input);
  if (has_tab_or_newline) {
    std::erase_if(storage, [](char c) { return c == '\t' || c == '\n' || c == '\r'; });
  }
  return storage;
}

}  // namespace

Result<Url> parse_url(std::string_view raw_input, const Url* base) {
  std::string storage;
  const std::string_view input = clean_input(raw_input, storage);
  if (input.size() > std::numeric_limits<std::uint32_t>::max() / 4) return make_error(kTooLong);

  UrlBuilder url;
  State state = State::scheme_start;
  std::string buffer;
  bool at_sign_seen = false;
  bool inside_brackets = false;
  bool password_token_seen = false;
  std::uint32_t port_value = 0;
  bool port_digits = false;
  const std::size_t n = input.size();
  std::size_t p = 0;

  auto remaining_starts_with = [&](char c) { return p + 1 < n && input[p + 1] == c; };

  while (true) {
    const int c = p < n ? static_cast<unsigned char>(input[p]) : -1;
    const bool eof = c == -1;
    bool again = false;  // process the same position in the new state

    switch (state) {
      case State::scheme_start:
        if (is_alpha(c)) {
          buffer += to_lower(static_cast<char>(c));
          state = State::scheme;
        } else {
          state = State::no_scheme;
          again = true;
        }
        break;

      case State::scheme:
        if (is_alpha(c) || is_digit(c) || c == '+' || c == '-' || c == '.') {
          buffer += to_lower(static_cast<char>(c));
        } else if (c == ':') {
          url.scheme = std::move(buffer);
          buffer.clear();
          url.special = is_special_scheme(url.scheme);
          if (url.scheme == "file") {
            state = State::file;
          } else if (url.special && base != nullptr && base->scheme() == url.scheme) {
            state = State::special_relative_or_authority;
          } else if (url.special) {
            state = State::special_authority_slashes;
          } else if (remaining_starts_with('/')) {
            state = State::path_or_authority;
            ++p;
          } else {
            url.opaque_path = true;
            state = State::opaque_path;
          }
        } else {
          buffer.clear();
          state = State::no_scheme;
          p = 0;
          continue;
        }
        break;

      case State::no_scheme:
        if (base == nullptr || (base->has_opaque_path() && c != '#')) return make_error(kNoBase);
        if (base->has_opaque_path() && c == '#') {
          url.scheme.assign(base->scheme());
          url.special = base->is_special();
          url.opaque_path = true;
          url.path.assign(base->path());
          if (auto q = base->query()) {
            url.has_query = true;
            url.query.assign(*q);
          }
          url.has_fragment = true;
          state = State::fragment;
        } else if (base->scheme() != "file") {
          state = State::relative;
          again = true;
        } else {
          state = State::file;
          again = true;
        }
        break;

      case State::special_relative_or_authority:
        if (c == '/' && remaining_starts_with('/')) {
          state = State::special_authority_ignore_slashes;
          ++p;
        } else {
          state = State::relative;
          again = true;
        }
        break;

      case State::path_or_authority:
        if (c == '/') {
          state = State::authority;
        } else {
          state = State::path;
          again = true;
        }
        break;

      case State::relative:
        url.scheme.assign(base->scheme());
        url.special = base->is_special();
        if (c == '/' || (url.special && c == '\\')) {
          state = State::relative_slash;
        } else {
          url.take_authority_from(*base);
          url.path.assign(base->path());
          if (auto q = base->query()) {
            url.has_query = true;
            url.query.assign(*q);
          }
          if (c == '?') {
            url.has_query = true;
            url.query.clear();
            state = State::query;
          } else if (c == '#') {
            url.has_fragment = true;
            state = State::fragment;
          } else if (!eof) {
            url.has_query = false;
            url.query.clear();
            url.shorten_path();
            state = State::path;
            again = true;
          }
        }
        break;

      case State::relative_slash:
        if (url.special && (c == '/' || c == '\\')) {
          state = State::special_authority_ignore_slashes;
        } else if (c == '/') {
          state = State::authority;
        } else {
          url.take_authority_from(*base);
          state = State::path;
          again = true;
        }
        break;

      case State::special_authority_slashes:
        if (c == '/' && remaining_starts_with('/')) {
          state = State::special_authority_ignore_slashes;
          ++p;
        } else {
          state = State::special_authority_ignore_slashes;
          again = true;
        }
        break;

      case State::special_authority_ignore_slashes:
        if (c != '/' && c != '\\') {
          state = State::authority;
          again = true;
        }
        break;

      case State::authority:
        if (c == '@') {
          if (at_sign_seen) buffer.insert(0, "%40");
          at_sign_seen = true;
          for (char ch : buffer) {
            if (ch == ':' && !password_token_seen) {
              password_token_seen = true;
              continue;
            }
            percent_encode_append(password_token_seen ? url.password : url.username, std::string_view(&ch, 1),
                                  EncodeSet::userinfo);
          }
          buffer.clear();
        } else if (eof || c == '/' || c == '?' || c == '#' || (url.special && c == '\\')) {
          if (at_sign_seen && buffer.empty()) return make_error(kEmptyHost);
          p -= buffer.size();
          buffer.clear();
          state = State::host;
          continue;
        } else {
          buffer += static_cast<char>(c);
        }
        break;

      case State::host:
        if (c == ':' && !inside_brackets) {
          if (buffer.empty()) return make_error(kEmptyHost);
          auto host = url_detail::parse_host(buffer, !url.special);
          if (!host) return host.error();
          url.has_host = true;
          url.host = std::move(host->text);
          buffer.clear();
          state = State::port;
        } else if (eof || c == '/' || c == '?' || c == '#' || (url.special && c == '\\')) {
          if (url.special && buffer.empty()) return make_error(kEmptyHost);
          auto host = url_detail::parse_host(buffer, !url.special);
          if (!host) return host.error();
          url.has_host = true;
          url.host = std::move(host->text);
          buffer.clear();
          state = State::path_start;
          again = true;
        } else {
          if (c == '[') inside_brackets = true;
          if (c == ']') inside_brackets = false;
          buffer += static_cast<char>(c);
        }
        break;

      case State::port:
        if (is_digit(c)) {
          // Saturates well above 65535, so long runs of digits cannot overflow.
          port_value = std::min<std::uint32_t>(port_value * 10 + static_cast<std::uint32_t>(c - '0'), 1000000);
          port_digits = true;
        } else if (eof || c == '/' || c == '?' || c == '#' || (url.special && c == '\\')) {
          if (port_digits) {
            if (port_value > 65535) return make_error(kInvalidPort);
            auto def = default_port(url.scheme);
            url.has_port = !(def && *def == port_value);
            url.port = url.has_port ? static_cast<std::uint16_t>(port_value) : 0;
          }
          state = State::path_start;
          again = true;
        } else {
          return make_error(kInvalidPort);
        }
        break;

      case State::file:
        url.scheme = "file";
        url.special = true;
        url.has_host = true;
        url.host.clear();
        if (c == '/' || c == '\\') {
          state = State::file_slash;
        } else if (base != nullptr && base->scheme() == "file") {
          url.has_host = base->has_host();
          url.host.assign(base->host());
          url.path.assign(base->path());
          if (auto q = base->query()) {
            url.has_query = true;
            url.query.assign(*q);
          }
          if (c == '?') {
            url.has_query = true;
            url.query.clear();
            state = State::query;
          } else if (c == '#') {
            url.has_fragment = true;
            state = State::fragment;
          } else if (!eof) {
            url.has_query = false;
            url.query.clear();
            if (!starts_with_windows_drive_letter(input.substr(p))) {
              url.shorten_path();
            } else {
              url.path.clear();
            }
            state = State::path;
            again = true;
          }
        } else {
          state = State::path;
          again = true;
        }
        break;

      case State::file_slash:
        if (c == '/' || c == '\\') {
          state = State::file_host;
        } else {
          if (base != nullptr && base->scheme() == "file") {
            url.has_host = base->has_host();
            url.host.assign(base->host());
            if (!starts_with_windows_drive_letter(input.substr(p))) {
              std::string_view base_path = base->path();
              std::size_t next = base_path.find('/', 1);
              std::string_view first =
                  base_path.empty() ? std::string_view()
                                    : base_path.substr(1, next == std::string_view::npos ? std::string_view::npos
                                                                                         : next - 1);
              if (!base_path.empty() && is_normalized_windows_drive_letter(first)) {
                url.path += '/';
                url.path += first;
              }
            }
          }
          state = State::path;
          again = true;
        }
        break;

      case State::file_host:
        if (eof || c == '/' || c == '\\' || c == '?' || c == '#') {
          if (is_windows_drive_letter(buffer)) {
            state = State::path;  // the buffer becomes the path's first segment
          } else if (buffer.empty()) {
            url.has_host = true;
            url.host.clear();
            state = State::path_start;
          } else {
            auto host = url_detail::parse_host(buffer, false);
            if (!host) return host.error();
            url.has_host = true;
            url.host = host->text == "localhost" ? std::string() : std::move(host->text);
            buffer.clear();
            state = State::path_start;
          }
          again = true;
        } else {
          buffer += static_cast<char>(c);
        }
        break;

      case State::path_start:
        if (url.special) {
          state = State::path;
          if (c != '/' && c != '\\') again = true;
        } else if (c == '?') {
          url.has_query = true;
          state = State::query;
        } else if (c == '#') {
          url.has_fragment = true;
          state = State::fragment;
        } else if (!eof) {
          state = State::path;
          if (c != '/') again = true;
        }
        break;

      case State::path:
        if (eof || c == '/' || (url.special && c == '\\') || c == '?' || c == '#') {
          const bool slash = c == '/' || (url.special && c == '\\');
          if (is_double_dot(buffer)) {
            url.shorten_path();
            if (!slash) url.path += '/';
          } else if (is_single_dot(buffer) && !slash) {
            url.path += '/';
          } else if (!is_single_dot(buffer)) {
            if (url.scheme == "file" && url.path.empty() && is_windows_drive_letter(buffer)) buffer[1] = ':';
            url.path += '/';
            url.path += buffer;
          }
          buffer.clear();
          if (c == '?') {
            url.has_query = true;
            state = State::query;
          } else if (c == '#') {
            url.has_fragment = true;
            state = State::fragment;
          }
        } else {
          const char ch = static_cast<char>(c);
          percent_encode_append(buffer, std::string_view(&ch, 1), EncodeSet::path);
        }
        break;

      case State::opaque_path:
        if (c == '?') {
          url.has_query = true;
          state = State::query;
        } else if (c == '#') {
          url.has_fragment = true;
          state = State::fragment;
        } else if (c == ' ') {
          const bool before_query_or_fragment = remaining_starts_with('?') || remaining_starts_with('#');
          url.path += before_query_or_fragment ? "%20" : " ";
        } else if (!eof) {
          const char ch = static_cast<char>(c);
          percent_encode_append(url.path, std::string_view(&ch, 1), EncodeSet::c0_control);
        }
        break;

      case State::query:
        if (c == '#' || eof) {
          percent_encode_append(url.query, buffer, url.special ? EncodeSet::special_query : EncodeSet::query);
          buffer.clear();
          if (c == '#') {
            url.has_fragment = true;
            state = State::fragment;
          }
        } else {
          buffer += static_cast<char>(c);
        }
        break;

      case State::fragment:
        if (!eof) {
          const char ch = static_cast<char>(c);
          percent_encode_append(url.fragment, std::string_view(&ch, 1), EncodeSet::fragment);
        }
        break;
    }

    if (again) continue;
    if (eof) break;
    ++p;
  }
  return UrlBuilder::build(url);
}

std::optional<std::string_view> Url::query() const {
  if (!has_query_) return std::nullopt;
  return view(query_start_ + 1, fragment_start_);
}

std::optional<std::string_view> Url::fragment() const {
  if (!has_fragment_) return std::nullopt;
  return view(fragment_start_ + 1, static_cast<std::uint32_t>(href_.size()));
}

std::string Url::origin() const {
  std::string_view s = scheme();
  if (s == "blob") {
    auto inner = parse_url(path());
    if (inner && (inner->scheme() == "http" || inner->scheme() == "https")) return inner->origin();
    return "null";
  }
  if (!special_ || s == "file") return "null";
  std::string out(s);
  out += "://";
  out += host();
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
  if (auto reparsed = parse_url(text)) *this = std::move(*reparsed);
}

void Url::set_query(std::optional<std::string_view> query) {
  std::string tail;
  if (query) {
    tail += '?';
    percent_encode_append(tail, *query, special_ ? EncodeSet::special_query : EncodeSet::query);
  }
  tail += std::string_view(href_).substr(fragment_start_);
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
  std::vector<FormPair> all = parse_form_urlencoded(query().value_or(""));
  all.insert(all.end(), pairs.begin(), pairs.end());
  std::string serialized = serialize_form_urlencoded(all);
  set_query(serialized.empty() ? std::nullopt : std::optional<std::string_view>(serialized));
}

}  // namespace lv
