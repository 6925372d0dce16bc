/*
 * Tests LabelPattern, a glob matched against window and webview labels. compile checks the pattern
 * text, and matches tests a whole label, with * for any run, ? for one character, and bracket sets
 * and ranges.
 */
#include "config/label_pattern.hpp"

#include <gtest/gtest.h>

namespace lv {
namespace {

TEST(LabelPattern, MatchesTheWholeLabel) {
  struct Case {
    const char* pattern;
    const char* label;
    bool matches;
  };
  // ? matches é, which is two bytes in UTF-8, so matching counts characters rather than bytes.
  for (const auto& c : std::vector<Case>{
           {"main", "main", true},       {"main", "Main", false},     {"main", "main2", false},
           {"main", "xmain", false},     {"main", "", false},         {"", "", true},
           {"*", "", true},              {"*", "anything", true},     {"quick-*", "quick-1", true},
           {"quick-*", "quick", false},  {"*-panel", "a-b-panel", true}, {"a*b*c", "aXbYbZc", true},
           {"a*b*c", "aXbYc", true},     {"a*b*c", "acb", false},     {"?", "q", true},
           {"?", "é", true},             {"?", "", false},            {"??", "q", false},
           {"w[0-9]", "w7", true},       {"w[0-9]", "wa", false},     {"[mq]*", "quick", true},
           {"[mq]*", "Main", false},     {"[a-cx]", "x", true},       {"ñ*", "ñandú", true},
       }) {
    auto pattern = LabelPattern::compile(c.pattern);
    ASSERT_TRUE(pattern.ok()) << c.pattern;
    EXPECT_EQ(pattern->matches(c.label), c.matches) << c.pattern << " ~ " << c.label;
  }
}

TEST(LabelPattern, RefusesWhatItCannotRead) {
  // Negated sets, a reversed range, empty or unclosed brackets and invalid UTF-8 are all refused.
  for (const char* text : {"[", "ma[in", "[]", "[!a]", "[^a]", "[z-a]", "\xff", "a\xc3"}) {
    EXPECT_FALSE(LabelPattern::compile(text).ok()) << text;
  }
}

}  // namespace
}  // namespace lv
