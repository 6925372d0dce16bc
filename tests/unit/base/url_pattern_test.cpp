/*
 * Tests URL pattern compilation and matching for the supported subset. One table pairs patterns
 * with parsed URLs and the expected test() result; a list holds pattern strings that compile must
 * refuse. Each pattern and URL in the table must parse, so a wrong answer there comes from
 * matching alone. Every refusal must carry the invalid URL pattern: prefix.
 */
#include <gtest/gtest.h>

#include <string>

#include "base/url.hpp"
#include "base/url_pattern.hpp"

namespace lv {
namespace {

// The expected outcomes show that hosts are compared after canonicalisation, so uppercase letters
// and an internationalised host still match. A default port written in the pattern equals one
// omitted in the URL, and userinfo in the URL is ignored. A non-special scheme's host keeps its
// case, so AUTH does not match auth.
TEST(UrlPattern, MatchesUrlsAgainstLiteralPatterns) {
  const struct {
    const char* pattern;
    const char* url;
    // Whether test() must return true for this pattern and URL.
    bool matches;
  } cases[] = {
      // The origin pattern: any path, query and fragment; the host, scheme and
      // port exactly as written.
      {"https://larkvault.com.ar/*", "https://larkvault.com.ar/", true},
      {"https://larkvault.com.ar/*", "https://larkvault.com.ar", true},
      {"https://larkvault.com.ar/*", "https://larkvault.com.ar:443/app/quick?x=1#y", true},
      {"https://larkvault.com.ar/*", "https://LARKVAULT.com.ar/app", true},
      {"https://larkvault.com.ar/*", "https://user:pw@larkvault.com.ar/app", true},
      {"https://larkvault.com.ar/*", "https://larkvault.com.ar:8443/app", false},
      {"https://larkvault.com.ar/*", "http://larkvault.com.ar/app", false},
      {"https://larkvault.com.ar/*", "https://www.larkvault.com.ar/app", false},
      {"https://larkvault.com.ar/*", "https://larkvault.com.ar.evil.example/", false},
      // The loopback pattern: the port is part of it.
      {"http://localhost:3000/*", "http://localhost:3000/app?q#h", true},
      {"http://localhost:3000/*", "http://localhost/", false},
      {"http://localhost:3000/*", "http://localhost:3001/", false},
      {"http://localhost:3000/*", "http://127.0.0.1:3000/", false},
      {"http://localhost:80/*", "http://localhost/", true},
      // Paths: a literal, or a literal prefix before "*"; "" and "/" mean any.
      {"https://a.example/app/*", "https://a.example/app/", true},
      {"https://a.example/app/*", "https://a.example/app/x/y", true},
      {"https://a.example/app/*", "https://a.example/app", false},
      {"https://a.example/app/*", "https://a.example/apple", false},
      {"https://a.example/App", "https://a.example/app", false},
      {"https://a.example/app", "https://a.example/app?x#y", true},
      {"https://a.example/app", "https://a.example/app/", false},
      {"https://a.example/caf\u00E9", "https://a.example/caf%C3%A9", true},
      {"https://a.example", "https://a.example/anything", true},
      {"https://a.example/", "https://a.example/anything", true},
      // Search and hash: empty or left out means any; "*" means any.
      {"https://a.example/p?", "https://a.example/p?x=1", true},
      {"https://a.example/p?x=1", "https://a.example/p?x=1#f", true},
      {"https://a.example/p?x=1", "https://a.example/p?x=2", false},
      {"https://a.example/p?x=1", "https://a.example/p", false},
      {"https://a.example/p?*#top", "https://a.example/p?q#top", true},
      {"https://a.example/p#top", "https://a.example/p#bottom", false},
      {"https://a.example/p#", "https://a.example/p#bottom", true},
      // Hosts are compared in their canonical form.
      {"https://\u0440\u0444.example/*", "https://xn--p1ai.example/", true},
      {"larkvault://auth/*", "larkvault://auth/x", true},
      {"file://localhost/*", "file:///etc/x", true},
      {"larkvault://auth/*", "larkvault://AUTH/x", false},
      {"https://a.example/*", "mailto:a.example", false},
  };
  for (const auto& c : cases) {
    // ASSERT ends the test at the first pattern or URL that does not parse, before test() is
    // reached.
    auto pattern = UrlPattern::compile(c.pattern);
    ASSERT_TRUE(pattern.ok()) << c.pattern << ": " << pattern.error().message;
    auto url = parse_url(c.url);
    ASSERT_TRUE(url.ok()) << c.url;
    // The pattern and URL are streamed with the failure so a bad row can be found in the table.
    EXPECT_EQ(pattern->test(*url), c.matches) << c.pattern << " against " << c.url;
  }
}

// Among the refusals: no scheme, wildcards or groups in the host, userinfo, a port that is empty,
// not a number or above 65535, named and regex groups, wildcards not standing alone at the end of
// the path or as a whole search, modifiers, dot segments, bad percent escapes and invalid host
// bytes.
TEST(UrlPattern, RefusesSyntaxOutsideTheSubset) {
  const char* patterns[] = {
      "",
      "/app/*",
      "larkvault.com.ar/*",
      "https//larkvault.com.ar/*",
      "data:text",
      "http{s}?://a.example/*",
      "https://*.a.example/*",
      "https://{sub.}?a.example/",
      "https://user:pw@a.example/",
      "https://a.example:port/",
      "https://a.example:65536/",
      "https://a.example:/",
      "https://[\\:\\:1]/",
      "https:///path",
      "https://a.example/:id",
      "https://a.example/(a|b)",
      "https://a.example/*/x",
      "https://a.example/a*b",
      "https://a.example/*?q",
      "https://a.example/x+",
      "https://a.example/\\*",
      "https://a.example/a/../b",
      "https://a.example/a/%2E/b",
      "https://a.example/a%zz",
      "https://a.example/p?a=*",
      "https://a.example/p?:q",
      "https://a.example/p#(x)",
      "https://exa mple.com/",
      "https://\xC5.example/",
      "https://xn--a.\u00DF/",
  };
  for (const char* text : patterns) {
    auto pattern = UrlPattern::compile(text);
    // ASSERT_FALSE also guards the next line, since error() is only read once compile has failed.
    ASSERT_FALSE(pattern.ok()) << text;
    EXPECT_TRUE(pattern.error().message.starts_with("invalid URL pattern: ")) << text;
  }
}

}  // namespace
}  // namespace lv
