// Wildcard patterns over window and webview labels, matched against the
// whole label: "*" matches any run of characters, "?" any one character,
// "[...]" one of the listed characters (or a range such as "a-z"); every
// other character matches only itself, case included.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/result.hpp"

namespace lv {

class LabelPattern {
 public:
  // Fails on an unclosed or empty "[...]", a negated list ("[!...]",
  // "[^...]"), a backwards range, or text that is not UTF-8.
  static Result<LabelPattern> compile(std::string_view text);

  bool matches(std::string_view label) const;
  const std::string& text() const { return text_; }

 private:
  struct Token {
    enum Kind { Literal, AnyOne, AnyRun, OneOf } kind = Literal;
    char32_t literal = 0;
    std::vector<std::pair<char32_t, char32_t>> ranges;  // OneOf: inclusive ranges
  };

  std::string text_;
  std::vector<Token> tokens_;
};

}  // namespace lv
