// application/x-www-form-urlencoded: the name/value lists of URL queries and
// HTML form bodies.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace lv {

struct FormPair {
  std::string name;
  std::string value;
  friend bool operator==(const FormPair&, const FormPair&) = default;
};

// Splits at "&" (skipping empty pieces), then each piece at its first "="
// (none: empty value); "+" reads as a space, then percent escapes are decoded
// and malformed UTF-8 becomes U+FFFD.
std::vector<FormPair> parse_form_urlencoded(std::string_view input);

// Writes "name=value" pairs joined by "&". Bytes A-Z a-z 0-9 "*" "-" "." "_"
// stay, a space becomes "+", every other byte "%" and two upper-case hex digits.
std::string serialize_form_urlencoded(std::span<const FormPair> pairs);

}  // namespace lv
