/*
 * Checks verify_texts against real signatures that the minisign tool makes with two keys shared by
 * the suite. One test signs with both algorithms and expects the trusted comment back. The other
 * changes the key, the message or the trusted comment and expects the matching error.
 */
#include "updater/minisign.hpp"

#include <gtest/gtest.h>

#include "minisign_texts.hpp"
#include "minisign_tool.hpp"

namespace lv::updater {
namespace {

class MinisignWithTool : public ::testing::Test {
 protected:
  // Each key runs an external command, so both are made once per suite and freed in
  // TearDownTestSuite.
  static void SetUpTestSuite() {
    key_ = new test::MinisignKey;
    other_ = new test::MinisignKey;
  }
  static void TearDownTestSuite() {
    delete key_;
    delete other_;
  }
  // Parses the key's .pub text and dereferences the result, assuming tool output always parses.
  static MinisignPublicKey public_key(const test::MinisignKey& k) { return *parse_minisign_public_key(k.public_key_file()); }
  static inline test::MinisignKey* key_ = nullptr;
  static inline test::MinisignKey* other_ = nullptr;
};

TEST_F(MinisignWithTool, BothAlgorithmsVerifyAndGiveTheTrustedComment) {
  // legacy passes -l, so the signature is not prehashed; the parser must report prehashed as the
  // inverse.
  for (const bool legacy : {false, true}) {
    SCOPED_TRACE(legacy ? "legacy" : "prehashed");
    const auto signature = key_->sign("installer bytes", "timestamp:1\tversion:1.0.11", legacy);
    EXPECT_EQ(parse_minisign_signature(signature)->prehashed, !legacy);
    const auto verified = verify_texts(public_key(*key_), signature, "installer bytes");
    ASSERT_TRUE(verified.ok()) << verified.error().message;
    EXPECT_EQ(*verified, "timestamp:1\tversion:1.0.11");
  }
}

TEST_F(MinisignWithTool, RefusesWhatTheKeyDidNotSign) {
  const auto signature = key_->sign("installer bytes", "timestamp:1");
  std::string comment_changed = signature;
  // Replaces the 11 characters of "timestamp:1", so only the trusted comment changes and only the
  // global signature can catch it.
  comment_changed.replace(comment_changed.find("timestamp:1"), 11, "timestamp:2");
  struct Case {
    const char* name;
    MinisignPublicKey key;
    std::string signature;
    std::string message;
    std::string error;
  } cases[] = {
      {"another key", public_key(*other_), signature, "installer bytes",
       "The signature was created with a different key than the one provided"},
      {"tampered body", public_key(*key_), signature, "installer bytez", "The signature verification failed"},
      {"tampered trusted comment", public_key(*key_), comment_changed, "installer bytes",
       "The signature verification failed"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto verified = verify_texts(c.key, c.signature, c.message);
    ASSERT_FALSE(verified.ok());
    EXPECT_EQ(verified.error().message, c.error);
  }
}

}  // namespace
}  // namespace lv::updater
