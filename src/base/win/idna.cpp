// ToASCII through the Windows IDN API (IdnToAscii, normaliz.dll): ICU is not
// part of the Windows build. IdnToAscii follows older IDNA rules in places
// (under Wine: transitional mapping, hyphen and length checks, no bidi rule),
// so the domains where that would lead to a different host are refused.
#include <windows.h>

#include <string>

#include "base/idna.hpp"
#include "base/win/text.hpp"

namespace lv {
namespace {

// IdnToAscii passes ASCII labels through unchecked; a label in Punycode form
// must decode to be valid, so each is checked with IdnToUnicode.
bool punycode_labels_decode(std::wstring_view domain) {
  std::size_t start = 0;
  while (start <= domain.size()) {
    std::size_t dot = domain.find(L'.', start);
    std::wstring_view label = domain.substr(start, dot == std::wstring_view::npos ? std::wstring_view::npos : dot - start);
    if (label.size() >= 4 && (label[0] | 0x20) == L'x' && (label[1] | 0x20) == L'n' && label[2] == L'-' &&
        label[3] == L'-') {
      wchar_t decoded[256];
      if (IdnToUnicode(0, label.data(), static_cast<int>(label.size()), decoded, 256) <= 0) return false;
    }
    if (dot == std::wstring_view::npos) break;
    start = dot + 1;
  }
  return true;
}

// Sharp s, final sigma, ZWNJ and ZWJ: transitional processing maps them to
// other text ("fa\u00DF.de" to "fass.de", another domain) where URLs keep them.
bool has_deviation_character(std::wstring_view domain) {
  return domain.find_first_of(L"\u00DF\u03C2\u200C\u200D") != std::wstring_view::npos;
}

}  // namespace

Result<std::string> idna_to_ascii(std::string_view domain) {
  const auto fail = [] { return make_error("invalid international domain name"); };
  if (domain.size() > 0x100000) return fail();
  const std::wstring wide = to_utf16(domain);
  if (wide.empty()) return fail();
  const int wide_len = static_cast<int>(wide.size());
  if (has_deviation_character(wide) || !punycode_labels_decode(wide)) return fail();
  int out_len = IdnToAscii(0, wide.data(), wide_len, nullptr, 0);
  if (out_len <= 0) return fail();
  std::wstring ascii(static_cast<std::size_t>(out_len), L'\0');
  out_len = IdnToAscii(0, wide.data(), wide_len, ascii.data(), out_len);
  if (out_len <= 0) return fail();
  std::string out;
  out.reserve(static_cast<std::size_t>(out_len));
  for (int i = 0; i < out_len; ++i) {
    if (ascii[static_cast<std::size_t>(i)] >= 0x80) return fail();
    out += static_cast<char>(ascii[static_cast<std::size_t>(i)]);
  }
  return out;
}

}  // namespace lv
