// URL patterns in the URL Pattern standard's constructor-string form, for the
// subset the command grants use:
//   scheme "://" host [":" port] [path] ["?" search] ["#" hash]
// with a literal scheme, host and port; a path of literal text that may end
// in "*"; and a search and hash that are literal text or "*". A search or hash
// that is left out or empty, and a path that is left out, empty or "/", match
// anything. Any other pattern syntax (groups, named parts, regular
// expressions, user info, escapes, relative patterns) fails to compile rather
// than being read some other way.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.hpp"
#include "base/url.hpp"

namespace lv {

class UrlPattern {
 public:
  // Fails with "invalid URL pattern: " and the reason.
  static Result<UrlPattern> compile(std::string_view text);

  // Whether the URL matches every component of the pattern. The user name and
  // password of the URL are not looked at.
  bool test(const Url& url) const;

  // The pattern text it was compiled from.
  const std::string& text() const { return text_; }

 private:
  struct Component {
    bool any = false;        // "*": matches everything
    std::string prefix;      // canonical literal text
    bool prefix_only = false;  // the literal is followed by "*"
    bool matches(std::string_view value) const;
  };

  std::string text_;
  std::string scheme_;
  std::string host_;
  std::optional<std::uint16_t> port_;  // none: no port, or the scheme's default
  Component path_;
  Component search_;
  Component hash_;
};

}  // namespace lv
