/*
 * Checks PKCE: the challenge computed for the testdata file's verifier must equal the file's
 * challenge, and fresh verifiers are distinct 43-character base64url strings.
 */
#include "oauth/pkce.hpp"

#include <gtest/gtest.h>

#include <algorithm>

#include "support/testdata.hpp"

namespace lv::oauth {
namespace {

bool is_base64url(const std::string& text) {
  return std::all_of(text.begin(), text.end(), [](char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
  });
}

TEST(Pkce, ChallengeOfTheRfcExample) {
  const auto data = test::read_testdata_json("pkce-rfc7636.json");
  EXPECT_EQ(pkce_challenge(data["code_verifier"].get<std::string>()), data["code_challenge"].get<std::string>());
}

TEST(Pkce, VerifiersAreFresh43CharacterBase64url) {
  const std::string a = make_pkce_verifier();
  const std::string b = make_pkce_verifier();
  // The challenge of a verifier is also held to 43 base64url characters.
  for (const std::string& v : {a, b, pkce_challenge(a)}) {
    EXPECT_EQ(v.size(), 43u) << v;
    EXPECT_TRUE(is_base64url(v)) << v;
  }
  EXPECT_NE(a, b);
}

}  // namespace
}  // namespace lv::oauth
