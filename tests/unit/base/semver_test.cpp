/*
 * Tests the semantic-version parser and its ordering against shared test vectors read from a JSON
 * file. Valid strings must parse and print back unchanged, and invalid ones must fail. Precedence
 * chains must rise strictly, and build metadata may only break ties. The helper v throws on a bad
 * string, so an ordering test fails loudly instead of comparing a default value.
 */
#include "base/semver.hpp"

#include <gtest/gtest.h>

#include "support/testdata.hpp"

namespace lv {
namespace {

const nlohmann::json& vectors() {
  // A function-local static parses the file on first use and shares it across every test here.
  static const auto data = test::read_testdata_json("semver/semver-vectors.json");
  return data;
}

SemVer v(const std::string& text) {
  auto parsed = parse_semver(text);
  if (!parsed) throw std::runtime_error("not a version: " + text);
  return *parsed;
}

TEST(SemVer, ValidVersionsParseAndRoundTrip) {
  for (const auto& [group, list] : vectors()["valid"].items()) {
    for (const auto& text : list) {
      auto parsed = parse_semver(text.get<std::string>());
      ASSERT_TRUE(parsed.ok()) << group << ": " << text;
      EXPECT_EQ(parsed->to_string(), text.get<std::string>());
    }
  }
}

TEST(SemVer, InvalidVersionsAreErrors) {
  for (const auto& [group, list] : vectors()["invalid"].items()) {
    for (const auto& text : list) {
      EXPECT_FALSE(parse_semver(text.get<std::string>()).ok()) << group << ": " << text;
    }
  }
  // Extra cases beyond the vectors: empty input, a leading v, surrounding spaces, an empty
  // prerelease or build part, and a second plus sign.
  for (auto text : {"", "v1.0.0", " 1.0.0", "1.0.0 ", "1.0.0-", "1.0.0+", "1.0.0-a+b+c"}) {
    EXPECT_FALSE(parse_semver(text).ok()) << text;
  }
}

TEST(SemVer, PrecedenceChainsIncrease) {
  for (const auto& [name, chain] : vectors()["precedence_chains"].items()) {
    for (std::size_t i = 1; i < chain.size(); ++i) {
      const auto a = v(chain[i - 1]), b = v(chain[i]);
      EXPECT_TRUE(compare_precedence(a, b) < 0) << name << ": " << chain[i - 1] << " < " << chain[i];
      EXPECT_TRUE(a < b);
    }
  }
}

TEST(SemVer, SortedGroupsOrderAcrossAndTieWithin) {
  for (const auto& [name, groups] : vectors()["sorted_groups"].items()) {
    for (std::size_t g = 0; g < groups.size(); ++g) {
      for (const auto& a : groups[g]) {
        // Every pair within one group, including an item with itself, must have equal precedence,
        // and each item must also sort below every item of the next group.
        for (const auto& b : groups[g]) EXPECT_TRUE(compare_precedence(v(a), v(b)) == 0) << a << " = " << b;
        if (g + 1 == groups.size()) continue;
        for (const auto& b : groups[g + 1]) EXPECT_TRUE(v(a) < v(b)) << a << " < " << b;
      }
    }
  }
}

TEST(SemVer, BuildMetadataIsTheLastTieBreak) {
  for (const auto& pair : vectors()["equal_pairs"]) {
    const auto with = v(pair[0]), without = v(pair[1]);
    EXPECT_TRUE(compare_precedence(with, without) == 0) << pair;
    EXPECT_TRUE(without < with) << pair;
  }
  EXPECT_TRUE(v("1.0.0+2") < v("1.0.0+10"));
  EXPECT_TRUE(v("1.0.0+10") < v("1.0.0+a"));
  EXPECT_TRUE(v("1.0.0+build") < v("1.0.1"));
  EXPECT_EQ(v("1.0.10"), v("1.0.10"));
}

TEST(SemVer, NumbersBeyondSixtyFourBitsOrderByValue) {
  EXPECT_TRUE(v("1.0.9") < v("1.0.10"));
  EXPECT_TRUE(v("18446744073709551615.0.0") < v("18446744073709551616.0.0"));
  EXPECT_TRUE(v("1.0.0-99999999999999999999") < v("1.0.0-100000000000000000000"));
}

}  // namespace
}  // namespace lv
