// ToASCII through the Windows IDN API (IdnToAscii, normaliz.dll): ICU is not
// part of the Windows build.
#include <windows.h>

#include <string>

#include "base/idna.hpp"

namespace lv {

// Each Windows call below runs twice. The first call passes no buffer and returns the size it
// needs. The second call fills a buffer of that size. A zero or negative size means failure, and
// an empty domain also gets zero here.
Result<std::string> idna_to_ascii(std::string_view domain) {
  const auto fail = [] { return make_error("invalid international domain name"); };
  // Inputs above this size fail at once, so the length always fits in the int the Windows calls
  // take.
  if (domain.size() > 0x100000) return fail();
  const int in_len = static_cast<int>(domain.size());
  int wide_len = MultiByteToWideChar(CP_UTF8, 0, domain.data(), in_len, nullptr, 0);
  if (wide_len <= 0) return fail();
  std::wstring wide(static_cast<std::size_t>(wide_len), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, domain.data(), in_len, wide.data(), wide_len);
  // The length is passed explicitly and without a terminating null, so the output holds only the
  // converted text.
  int out_len = IdnToAscii(0, wide.data(), wide_len, nullptr, 0);
  if (out_len <= 0) return fail();
  std::wstring ascii(static_cast<std::size_t>(out_len), L'\0');
  out_len = IdnToAscii(0, wide.data(), wide_len, ascii.data(), out_len);
  if (out_len <= 0) return fail();
  std::string out;
  out.reserve(static_cast<std::size_t>(out_len));
  for (int i = 0; i < out_len; ++i) {
    // Any UTF-16 unit at or above 0x80 fails the call, so narrowing each unit to char loses no
    // bits.
    if (ascii[static_cast<std::size_t>(i)] >= 0x80) return fail();
    out += static_cast<char>(ascii[static_cast<std::size_t>(i)]);
  }
  return out;
}

}  // namespace lv
