/*
 * Checks standard and URL-safe Base64 both ways against fixed vectors. URL-safe output is expected
 * without padding. A crafted input shows where the two alphabets differ, and each decoder is
 * expected to reject malformed text.
 */
#include "base/base64.hpp"

#include <gtest/gtest.h>

namespace lv {
namespace {

// RFC 4648 section 10 test vectors.
struct Vector {
  std::string_view plain, standard, url;
};
constexpr Vector kRfc4648[] = {
    {"", "", ""},
    {"f", "Zg==", "Zg"},
    {"fo", "Zm8=", "Zm8"},
    {"foo", "Zm9v", "Zm9v"},
    {"foob", "Zm9vYg==", "Zm9vYg"},
    {"fooba", "Zm9vYmE=", "Zm9vYmE"},
    {"foobar", "Zm9vYmFy", "Zm9vYmFy"},
};

// Turns decoded bytes back into a string so they compare with the vectors' plain text.
std::string text(const Bytes& b) { return {b.begin(), b.end()}; }

TEST(Base64, Rfc4648VectorsBothWaysInBothAlphabets) {
  for (const auto& v : kRfc4648) {
    EXPECT_EQ(base64_encode(as_bytes(v.plain)), v.standard);
    EXPECT_EQ(base64url_encode(as_bytes(v.plain)), v.url);
    auto standard = base64_decode(v.standard);
    ASSERT_TRUE(standard.ok()) << v.standard;
    EXPECT_EQ(text(*standard), v.plain);
    auto url = base64url_decode(v.url);
    ASSERT_TRUE(url.ok()) << v.url;
    EXPECT_EQ(text(*url), v.plain);
  }
}

TEST(Base64, UrlAlphabetUsesDashAndUnderscore) {
  // The bits 11111011 11111111 10111111 split into the 6-bit groups 62, 63, 62, 63, the only two
  // values whose characters differ between the alphabets.
  const Bytes data{0xfb, 0xff, 0xbf};
  EXPECT_EQ(base64_encode(data), "+/+/");
  EXPECT_EQ(base64url_encode(data), "-_-_");
  EXPECT_EQ(*base64url_decode("-_-_"), data);
}

TEST(Base64, RejectsMalformedText) {
  // Expected failures: wrong padding length, a lone character, a character outside the alphabet,
  // URL characters, nonzero unused bits, padding mid-text, and a line end.
  for (auto bad : {"Zg=", "Z", "Zm9v!", "-_-_", "Zh==", "Zg==Zg==", "Zm9v\n"}) {
    EXPECT_FALSE(base64_decode(bad).ok()) << bad;
  }
  // The URL decoder must also refuse padding and standard-alphabet characters.
  for (auto bad : {"Z", "Zg==", "+/+/", "Zh", "Zm9v "}) {
    EXPECT_FALSE(base64url_decode(bad).ok()) << bad;
  }
}

}  // namespace
}  // namespace lv
