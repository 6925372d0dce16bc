// The URL Pattern standard's test data (web-platform-tests), for the patterns
// of the supported subset: a pattern given as one constructor string, with no
// base URL and no options, tested against URL strings. A pattern outside the
// subset must fail to compile; one that compiles must never match wrongly.
#include <gtest/gtest.h>

#include <string>

#include "base/url.hpp"
#include "base/url_pattern.hpp"
#include "support/testdata.hpp"

namespace lv {
namespace {

// The data holds JavaScript strings with lone surrogate escapes, which JSON
// readers reject; a browser turns them into U+FFFD on the way to UTF-8, and so
// does this.
std::string replace_lone_surrogates(const std::string& json) {
  auto escape_at = [&](std::size_t i, unsigned lo, unsigned hi) {
    if (i + 6 > json.size() || json[i] != '\\' || (json[i + 1] != 'u' && json[i + 1] != 'U')) return false;
    unsigned v = static_cast<unsigned>(std::stoul(json.substr(i + 2, 4), nullptr, 16));
    return v >= lo && v <= hi;
  };
  std::string out;
  for (std::size_t i = 0; i < json.size(); ++i) {
    if (json[i] == '\\' && i + 1 < json.size() && json[i + 1] == '\\') {
      out += "\\\\";
      ++i;
    } else if (escape_at(i, 0xD800, 0xDBFF) && escape_at(i + 6, 0xDC00, 0xDFFF)) {
      out += json.substr(i, 12);
      i += 11;
    } else if (escape_at(i, 0xD800, 0xDFFF)) {
      out += "\\uFFFD";
      i += 5;
    } else {
      out += json[i];
    }
  }
  return out;
}

// Whether the expected components include an empty search or hash, or a path
// of "/" or "": this program reads those as "*", so such a pattern may match
// more than the standard's, never less.
bool widened_by_grant_rules(const nlohmann::json& expected) {
  auto is = [&](const char* key, std::initializer_list<const char*> values) {
    if (!expected.contains(key)) return false;
    for (const char* v : values) {
      if (expected.at(key) == v) return true;
    }
    return false;
  };
  return is("pathname", {"/", ""}) || is("search", {""}) || is("hash", {""});
}

TEST(UrlPatternConformance, PatternsOfTheSubsetMatchAsTheStandardSays) {
  const auto cases = nlohmann::json::parse(
      replace_lone_surrogates(test::read_testdata_text("wpt/urlpattern/urlpatterntestdata.json")));
  for (const auto& c : cases) {
    const auto& args = c.at("pattern");
    if (args.size() != 1 || !args[0].is_string()) continue;  // dictionaries, base URLs and options
    const std::string text = args[0];
    SCOPED_TRACE("pattern: " + text);
    auto pattern = UrlPattern::compile(text);
    if (!pattern.ok()) continue;  // an error, or outside the subset
    const auto& expected_obj = c.at("expected_obj");
    ASSERT_FALSE(expected_obj == "error") << "compiled a pattern the standard rejects";
    const bool widened = widened_by_grant_rules(expected_obj) || !c.value("exactly_empty_components", nlohmann::json::array()).empty();

    if (!c.contains("inputs")) continue;
    const auto& inputs = c.at("inputs");
    if (inputs.empty() || !inputs[0].is_string()) continue;  // component dictionaries
    const std::string input = inputs[0];
    SCOPED_TRACE("input: " + input);
    std::optional<Url> base;
    if (inputs.size() > 1) {
      auto parsed_base = parse_url(inputs[1].get<std::string>());
      if (!parsed_base.ok()) {
        continue;  // the standard's test throws; nothing to compare
      }
      base = *parsed_base;
    }
    auto url = parse_url(input, base ? &*base : nullptr);
    const auto& expected_match = c.at("expected_match");
    const bool should_match = expected_match.is_object();
    const bool matched = url.ok() && pattern->test(*url);
    if (widened) {
      EXPECT_TRUE(matched || !should_match);
    } else {
      EXPECT_EQ(matched, should_match);
    }
  }
}

}  // namespace
}  // namespace lv
