/*
 * Checks SHA-256 against known digests, the PKCE verifier and challenge example from shared test
 * data, and the length and variation of secure random bytes.
 */
#include "base/crypto.hpp"

#include <gtest/gtest.h>

#include "support/testdata.hpp"

namespace lv {
namespace {

TEST(Crypto, Sha256OfKnownInputs) {
  EXPECT_EQ(base64_encode(sha256(as_bytes(""))), "47DEQpj8HBSa+/TImW+5JCeuQeRkm5NMpJWZG3hSuFU=");
  EXPECT_EQ(base64_encode(sha256(as_bytes("abc"))), "ungWv48Bz+pBQUDeXa4iI7ADYaOWF3qctBD/YfIAFa0=");
}

TEST(Crypto, PkceExampleOfRfc7636) {
  const auto data = test::read_testdata_json("pkce-rfc7636.json");
  const auto verifier = data["code_verifier"].get<std::string>();
  EXPECT_EQ(base64url_encode(data["verifier_octets"].get<Bytes>()), verifier);
  // The challenge is the URL-safe Base64 of SHA-256 over the verifier's text, not over its
  // original octets.
  EXPECT_EQ(base64url_encode(sha256(as_bytes(verifier))), data["code_challenge"].get<std::string>());
}

TEST(Crypto, RandomBytesHaveTheAskedLengthAndDiffer) {
  EXPECT_TRUE(secure_random_bytes(0).empty());
  const auto a = secure_random_bytes(32);
  const auto b = secure_random_bytes(32);
  EXPECT_EQ(a.size(), 32u);
  // Equal 32-byte draws would be vanishingly unlikely from a working source.
  EXPECT_NE(a, b);
}

}  // namespace
}  // namespace lv
