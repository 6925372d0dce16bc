#include "updater/minisign.hpp"

#include <gtest/gtest.h>

#include "minisign_tool.hpp"
#include "support/testdata.hpp"

namespace lv::updater {
namespace {

Result<std::string> verify_texts(const MinisignPublicKey& key, const std::string& signature_file,
                                 const std::string& message) {
  auto signature = parse_minisign_signature(signature_file);
  if (!signature) return signature.error();
  return verify_minisign(key, *signature, as_bytes(message));
}

TEST(Minisign, SharedVectors) {
  const auto data = testing::read_testdata_json("minisign/vectors.json");
  ASSERT_FALSE(data["cases"].empty());
  for (const auto& c : data["cases"]) {
    SCOPED_TRACE(c["name"].get<std::string>());
    auto key = parse_minisign_key_line(c["public_key_base64"].get<std::string>());
    ASSERT_TRUE(key.ok()) << key.error().message;
    const auto verified = verify_texts(*key, c["signature_file"], c["message_utf8"]);
    EXPECT_EQ(verified.ok(), c["expect_valid"].get<bool>());
  }
}

TEST(Minisign, SharedPublicKeyFilesMatchTheirSignatures) {
  const std::pair<std::string, std::string> sets[] = {{"keys", "minisign"}, {"integration", "integration"}};
  for (const auto& [key_dir, signed_dir] : sets) {
    SCOPED_TRACE(key_dir);
    const auto pub = testing::read_testdata_text("minisign/sfetch/" + key_dir + "/test-minisign.pub");
    const auto dir = "minisign/sfetch/" + signed_dir + "/";
    auto key = parse_minisign_public_key(pub);
    ASSERT_TRUE(key.ok()) << key.error().message;
    EXPECT_TRUE(verify_texts(*key, testing::read_testdata_text(dir + "SHA256SUMS.minisig"),
                             testing::read_testdata_text(dir + "SHA256SUMS"))
                    .ok());
  }
}

class MinisignWithTool : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    key_ = new testing::MinisignKey;
    other_ = new testing::MinisignKey;
  }
  static void TearDownTestSuite() {
    delete key_;
    delete other_;
  }
  static MinisignPublicKey public_key(const testing::MinisignKey& k) { return *parse_minisign_public_key(k.public_key_file()); }
  static inline testing::MinisignKey* key_ = nullptr;
  static inline testing::MinisignKey* other_ = nullptr;
};

TEST_F(MinisignWithTool, BothAlgorithmsVerifyAndGiveTheTrustedComment) {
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

TEST(Minisign, MalformedFilesAreRefused) {
  const std::string key_line = "RWQf6LRCGA9i53mlYecO4IzT51TGPpvWucNSCh1CBM0QTaLn73Y7GFO3";
  const std::string bad_keys[] = {"", "untrusted comment: x\n", "comment: x\n" + key_line + "\n",
                                 "untrusted comment: x\nnot base64!\n", "untrusted comment: x\n" + key_line + "\nextra\n",
                                 "untrusted comment: x\nRWQf6LRCGA9i53mlYecO4IzT51TGPpvWucNSCh1CBM0Q\n"};
  for (const auto& text : bad_keys) {
    EXPECT_FALSE(parse_minisign_public_key(text).ok()) << text;
  }
  const std::string sig_line =
      "RWQf6LRCGA9i59SLOFxz6NxvASXDJeRtuZykwQepbDEGt87ig1BNpWaVWuNrm73YiIiJbq71Wi+dP9eKL8OC351vwIasSSbXxwA=";
  const std::string global = "QtKMXWyYcwdpZAlPF7tE2ENJkRd1ujvKjlj1m9RtHTBnZPa5WKU5uWRs5GoP5M/VqE81QFuMKI5k/SfNQUaOAA==";
  EXPECT_TRUE(parse_minisign_signature("untrusted comment: x\n" + sig_line + "\ntrusted comment: t\n" + global).ok());
  const std::string bad_signatures[] = {
           "untrusted comment: x\n" + sig_line + "\ntrusted comment: t\n",
           "untrusted comment: x\n" + sig_line + "\ncomment: t\n" + global,
           "untrusted comment: x\n" + key_line + "\ntrusted comment: t\n" + global,
           "untrusted comment: x\n" + sig_line + "\ntrusted comment: t\n" + sig_line,
           "untrusted comment: x\nRWxx" + sig_line.substr(4) + "\ntrusted comment: t\n" + global,
  };
  for (const auto& text : bad_signatures) {
    EXPECT_FALSE(parse_minisign_signature(text).ok()) << text;
  }
}

}  // namespace
}  // namespace lv::updater
