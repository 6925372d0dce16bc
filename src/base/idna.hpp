// International domain names: the Unicode (UTS #46) ToASCII step of a URL's
// host parser, for domains that hold non-ASCII text.
#pragma once

#include <string>
#include <string_view>

#include "base/result.hpp"

namespace lv {

// Runs UTS #46 ToASCII with the options URLs use: non-transitional, bidi and
// joiner checks on, hyphen, STD3 and DNS-length checks off. `domain` is UTF-8.
// A failure carries "invalid international domain name".
Result<std::string> idna_to_ascii(std::string_view domain);

}  // namespace lv
