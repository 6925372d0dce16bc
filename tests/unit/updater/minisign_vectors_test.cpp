// The verifier against the shared vectors, on both targets: libsodium behind
// it on Linux, libgcrypt on Windows.
#include <gtest/gtest.h>

#include "minisign_texts.hpp"
#include "support/testdata.hpp"

namespace lv::updater {
namespace {

// Asserting on a non-empty case list stops an empty vectors file from passing. Each case compares
// only validity, not error text, so both crypto back ends must agree on the outcome.
TEST(Minisign, SharedVectors) {
  const auto data = test::read_testdata_json("minisign/vectors.json");
  ASSERT_FALSE(data["cases"].empty());
  for (const auto& c : data["cases"]) {
    SCOPED_TRACE(c["name"].get<std::string>());
    // Keys here come as a bare base64 key line, not a .pub file.
    auto key = parse_minisign_key_line(c["public_key_base64"].get<std::string>());
    ASSERT_TRUE(key.ok()) << key.error().message;
    const auto verified = verify_texts(*key, c["signature_file"], c["message_utf8"]);
    EXPECT_EQ(verified.ok(), c["expect_valid"].get<bool>());
  }
}

TEST(Minisign, SharedPublicKeyFilesMatchTheirSignatures) {
  // Each pair gives a key directory and a directory of signed files. The key in "keys" must verify
  // the SHA256SUMS in "minisign".
  const std::pair<std::string, std::string> sets[] = {{"keys", "minisign"}, {"integration", "integration"}};
  for (const auto& [key_dir, signed_dir] : sets) {
    SCOPED_TRACE(key_dir);
    const auto pub = test::read_testdata_text("minisign/sfetch/" + key_dir + "/test-minisign.pub");
    const auto dir = "minisign/sfetch/" + signed_dir + "/";
    auto key = parse_minisign_public_key(pub);
    ASSERT_TRUE(key.ok()) << key.error().message;
    EXPECT_TRUE(verify_texts(*key, test::read_testdata_text(dir + "SHA256SUMS.minisig"),
                             test::read_testdata_text(dir + "SHA256SUMS"))
                    .ok());
  }
}

// Refused keys: empty text, a comment without a key, a wrong first-line prefix, non-base64 text, a
// trailing extra line, and a shortened key line.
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
  // A well-formed signature file, so each refusal below comes from its one change.
  EXPECT_TRUE(parse_minisign_signature("untrusted comment: x\n" + sig_line + "\ntrusted comment: t\n" + global).ok());
  // Each refused signature changes one thing: the global signature is missing, the comment prefix
  // is wrong, a key line or a second signature line sits in place of a line, or the first four
  // characters are replaced.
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
