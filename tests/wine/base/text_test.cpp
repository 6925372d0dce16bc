/*
 * Checks that to_utf16 and to_utf8 convert both ways and replace invalid input with U+FFFD. It
 * also checks that system_message gives trimmed text, or an empty string for a code it has no text
 * for, and that error_message falls back to "error N" with N in decimal.
 */
#include "base/win/text.hpp"

#include <gtest/gtest.h>

namespace lv {
namespace {

TEST(WindowsText, ConvertsBothWays) {
  struct Case {
    std::string utf8;
    std::wstring utf16;
  };
  const Case cases[] = {
      {"", L""},
      {"Larkvault", L"Larkvault"},
      {"Contrase\xC3\xB1" "a", L"Contrase\u00F1a"},
      {"\xF0\x9F\x94\x91 key", L"\U0001F511 key"},  // outside the BMP: a surrogate pair
      {std::string("a\0b", 3), std::wstring(L"a\0b", 3)},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(to_utf16(c.utf8), c.utf16);
    EXPECT_EQ(to_utf8(c.utf16), c.utf8);
  }
}

TEST(WindowsText, InvalidSequencesBecomeReplacementCharacters) {
  EXPECT_EQ(to_utf16("a\xFF" "b"), L"a\uFFFD" L"b");
  EXPECT_EQ(to_utf8(std::wstring(L"a\xD800" L"b")), "a\xEF\xBF\xBD" "b");
}

TEST(WindowsText, SystemMessageHasNoLineEnd) {
  const std::string message = system_message(ERROR_FILE_NOT_FOUND);
  ASSERT_FALSE(message.empty());
  EXPECT_NE(message.back(), '\n');
  EXPECT_NE(message.back(), '\r');
  EXPECT_NE(message.back(), ' ');
  // Rules out trailing blanks and line ends only, not other whitespace.
  EXPECT_EQ(system_message(0x2000FFFF), "");  // a code the system has no text for
}

TEST(WindowsText, AFailedCallsCodeInWords) {
  EXPECT_EQ(error_message(ERROR_FILE_NOT_FOUND), system_message(ERROR_FILE_NOT_FOUND));
  // The fallback prints the code as an unsigned decimal: 0x2000FFFF is 536936447.
  EXPECT_EQ(error_message(0x2000FFFF), "error 536936447");
  // Code 0 has system text, but error_message uses the number instead, so a failure is never
  // reported in success wording.
  EXPECT_EQ(error_message(0), "error 0") << "a call that failed without an error code did not succeed";
}

}  // namespace
}  // namespace lv
