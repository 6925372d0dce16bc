// The URL Standard's own test suite (web-platform-tests data), run case by case.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "base/form_urlencoded.hpp"
#include "base/url.hpp"
#include "support/testdata.hpp"

namespace lv {
namespace {

// Domains the platform's IDNA data cannot convert as the suite expects, each
// with the reason.
const std::map<std::string, std::string>& skipped_domains() {
  // Keys are compared with the exact input strings of the ToASCII suite. A value starting with
  // refused marks a domain this build must still reject; any other value only skips the case.
  static const std::map<std::string, std::string> skips = {
      // Unicode 15.1 made these characters mapped or ignored; the IDNA data of
      // ICU 72 (Debian 12) and of Wine is Unicode 15.0 or older.
      {"look\u180Eout.net", "Unicode 15.1 ignores U+180E"},
      {"look\u206Bout.net", "Unicode 15.1 ignores U+206B"},
      {"\u04C0.com", "Unicode 15.1 maps U+04C0"},
      {"\U0002F868.com", "Unicode 15.1 maps U+2F868"},
      {"\u2183.com", "Unicode 15.1 maps U+2183"},
      {"\u1E9E.com", "Unicode 15.1 maps U+1E9E to sharp s, not ss"},
      {"\u1E9E.foo.com", "Unicode 15.1 maps U+1E9E to sharp s, not ss"},
#ifdef _WIN32
      // IdnToAscii as Wine implements it follows IDNA2003: transitional
      // mapping (domains with the four deviation characters are refused
      // rather than mapped to another domain), hyphen, empty-label and length
      // checks, and no bidi rule.
      {"-x.\u00DF", "refused: sharp s"},
      {"x-.\u00DF", "refused: sharp s"},
      {"xn--zca.\u00DF", "refused: sharp s"},
      {"ab--c.\u00DF", "refused: sharp s"},
      {"fa\u00DF.de", "refused: sharp s"},
      {"\u03B2\u03CC\u03BB\u03BF\u03C2.com", "refused: final sigma"},
      {"\u0DC1\u0DCA\u200D\u0DBB\u0DD3", "refused: ZWJ"},
      {"\u0DC1\u0DCA\u200D\u0DBB\u0DD3.com", "refused: ZWJ"},
      {"\u0646\u0627\u0645\u0647\u200C\u0627\u06CC", "refused: ZWNJ"},
      {"\u0646\u0627\u0645\u0647\u200C\u0627\u06CC.com", "refused: ZWNJ"},
      {"01234567890123456789012345678901234567890123456789.01234567890123456789012345678901234567890123456789."
       "01234567890123456789012345678901234567890123456789.01234567890123456789012345678901234567890123456789."
       "0123456789012345678901234567890123456789012345678.\u00DF",
       "refused: sharp s"},
      {"a\u2020--", "hyphen check"},
      {"x..\u00DF", "refused: sharp s"},
      {"x01234567890123456789012345678901234567890123456789012345678901\u2020", "label-length check"},
      {"x01234567890123456789012345678901234567890123456789012345678901x.\u00DF", "refused: sharp s"},
      {"\u064Aa", "no bidi rule"},
      {"look\u05BEout.net", "no bidi rule"},
#endif
  };
  return skips;
}

// An absent port prints as the empty string, which is what the suite's port field holds in that
// case.
std::string port_text(const Url& url) { return url.port() ? std::to_string(*url.port()) : ""; }
// Yields an empty string for both an absent and an empty part, since the suite's search and hash
// fields are empty in both cases; otherwise yields the part with its ? or # in front.
std::string prefixed(char prefix, std::optional<std::string_view> part) {
  if (!part || part->empty()) return "";
  return prefix + std::string(*part);
}

TEST(UrlConformance, ParsesEveryCaseOfTheUrlTestSuite) {
  const auto cases = test::read_testdata_json("wpt/url/urltestdata.json");
  for (const auto& c : cases) {
    // Entries that are plain strings carry no case and are skipped.
    if (c.is_string()) continue;
    const std::string input = c.at("input");
    SCOPED_TRACE("input: " + input + (c.at("base").is_null() ? "" : "  base: " + c.at("base").get<std::string>()));

    std::optional<Url> base;
    if (!c.at("base").is_null()) {
      auto parsed_base = parse_url(c.at("base").get<std::string>());
      // A base that fails to parse ends the whole test, because ASSERT returns from the test
      // function, not just from this case.
      ASSERT_TRUE(parsed_base.ok()) << parsed_base.error().message;
      base = *parsed_base;
    }
    // The base is passed by pointer, null when the case has none.
    auto url = parse_url(input, base ? &*base : nullptr);
    if (c.value("failure", false)) {
      // The streamed message, and with it url->href(), is only evaluated when the expectation
      // fails, that is when the parse succeeded.
      EXPECT_FALSE(url.ok()) << "parsed as " << url->href();
      continue;
    }
    if (!url.ok()) {
      ADD_FAILURE() << "failed: " << url.error().message;
      continue;
    }
    EXPECT_EQ(url->href(), c.at("href").get<std::string>());
    EXPECT_EQ(std::string(url->scheme()) + ":", c.at("protocol").get<std::string>());
    EXPECT_EQ(url->username(), c.at("username").get<std::string>());
    EXPECT_EQ(url->password(), c.at("password").get<std::string>());
    const std::string port = port_text(*url);
    // The suite's host field is the hostname plus :port when a port is present, so it is rebuilt
    // the same way here.
    EXPECT_EQ(std::string(url->host()) + (port.empty() ? "" : ":" + port), c.at("host").get<std::string>());
    EXPECT_EQ(url->host(), c.at("hostname").get<std::string>());
    EXPECT_EQ(port, c.at("port").get<std::string>());
    EXPECT_EQ(url->path(), c.at("pathname").get<std::string>());
    EXPECT_EQ(prefixed('?', url->query()), c.at("search").get<std::string>());
    EXPECT_EQ(prefixed('#', url->fragment()), c.at("hash").get<std::string>());
    if (c.contains("origin")) {
      EXPECT_EQ(url->origin(), c.at("origin").get<std::string>());
    }
    // The query is re-parsed as form pairs and re-serialised to match the suite's searchParams
    // field; an absent query counts as empty.
    if (c.contains("searchParams")) {
      EXPECT_EQ(serialize_form_urlencoded(parse_form_urlencoded(url->query().value_or(""))),
                c.at("searchParams").get<std::string>());
    }
  }
}

TEST(UrlConformance, ConvertsEveryDomainOfTheToAsciiSuite) {
  const auto cases = test::read_testdata_json("wpt/url/toascii.json");
  for (const auto& c : cases) {
    if (c.is_string()) continue;
    const std::string input = c.at("input");
    SCOPED_TRACE("domain: " + input);
    if (auto skip = skipped_domains().find(input); skip != skipped_domains().end()) {
      // A domain this build refuses on purpose must still be refused.
      if (skip->second.starts_with("refused")) {
        EXPECT_FALSE(parse_url("https://" + input + "/x").ok());
      }
      continue;
    }
    // Each domain is wrapped in an https URL with path /x, so only the host step can differ from
    // the expected output.
    auto url = parse_url("https://" + input + "/x");
    // A null output means the standard rejects the domain, so the parse must fail.
    if (c.at("output").is_null()) {
      EXPECT_FALSE(url.ok()) << "parsed as " << url->href();
      continue;
    }
    const std::string output = c.at("output");
    if (!url.ok()) {
      ADD_FAILURE() << "failed: " << url.error().message;
      continue;
    }
    // Checking the path and href too confirms that the host conversion consumed exactly the domain
    // and nothing after it.
    EXPECT_EQ(url->host(), output);
    EXPECT_EQ(url->path(), "/x");
    EXPECT_EQ(url->href(), "https://" + output + "/x");
  }
}

}  // namespace
}  // namespace lv
