/*
 * Tests URL parsing, the parts Url exposes, resolution against a base, the query and fragment
 * setters, and the form-urlencoded parser and serialiser. Failing inputs must each report one
 * exact error message. Good inputs must yield scheme, host, port, path, query, fragment, origin
 * and href as listed. parse_ok records a failure for a bad input and returns a default Url so the
 * remaining checks still run.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/form_urlencoded.hpp"
#include "base/url.hpp"

namespace lv {
namespace {

Url parse_ok(std::string_view text) {
  auto url = parse_url(text);
  EXPECT_TRUE(url.ok()) << text << ": " << (url.ok() ? "" : url.error().message);
  return url.ok() ? *url : Url{};
}

TEST(Url, FailuresCarryTheirTexts) {
  const struct {
    const char* input;
    const char* error;
  } cases[] = {
      {"app/quick", "relative URL without a base"},
      {"", "relative URL without a base"},
      {"http://", "empty host"},
      {"https://user@/x", "empty host"},
      {"http://example.com:65536/", "invalid port number"},
      {"http://example.com:80a/", "invalid port number"},
      {"http://1.2.3.256/", "invalid IPv4 address"},
      {"http://0x100000000/", "invalid IPv4 address"},
      {"http://[1::2::3]/", "invalid IPv6 address"},
      {"http://[::1/", "invalid IPv6 address"},
      {"http://xn--a.\u00DF/", "invalid international domain name"},
      {"http://exa<mple.com/", "invalid domain character"},
      {"http://exa%25mple.com/", "invalid domain character"},
      {"larkvault://a b/", "invalid domain character"},
  };
  for (const auto& c : cases) {
    auto url = parse_url(c.input);
    // The streamed url->href() is only evaluated if the assertion fails, that is when parsing
    // succeeded.
    ASSERT_FALSE(url.ok()) << c.input << " parsed as " << url->href();
    EXPECT_EQ(url.error().message, c.error) << c.input;
  }
}

TEST(Url, GivesThePartsTheProgramReads) {
  const struct {
    const char* input;
    const char* scheme;
    bool has_host;
    const char* host;
    // Empty when the port is absent or is the scheme's default, as in the :443 and :80 rows.
    std::optional<std::uint16_t> port;
    const char* path;
    // nullopt when there is no ? at all, and an empty string for a ? with nothing after it, as the
    // localhost row shows.
    std::optional<std::string_view> query;
    std::optional<std::string_view> fragment;
    // The serialised origin; custom schemes, mailto, file, about and a blob wrapping a non-http
    // URL read null.
    const char* origin;
    const char* href;
  } cases[] = {
      {"HTTPS://Sub.LarkVault.com.ar:443/a/../b?x=1#f", "https", true, "sub.larkvault.com.ar", std::nullopt, "/b", "x=1",
       "f", "https://sub.larkvault.com.ar", "https://sub.larkvault.com.ar/b?x=1#f"},
      {"https://larkvault.com.ar:8443", "https", true, "larkvault.com.ar", 8443, "/", std::nullopt, std::nullopt,
       "https://larkvault.com.ar:8443", "https://larkvault.com.ar:8443/"},
      {"http://localhost:3000/?#", "http", true, "localhost", 3000, "/", "", "", "http://localhost:3000",
       "http://localhost:3000/?#"},
      {"http://127.1/", "http", true, "127.0.0.1", std::nullopt, "/", std::nullopt, std::nullopt, "http://127.0.0.1",
       "http://127.0.0.1/"},
      {"http://[0:0::1]:80/", "http", true, "[::1]", std::nullopt, "/", std::nullopt, std::nullopt, "http://[::1]",
       "http://[::1]/"},
      {"larkvault://AUTH?code=x", "larkvault", true, "AUTH", std::nullopt, "", "code=x", std::nullopt, "null",
       "larkvault://AUTH?code=x"},
      {"MailTo:someone@example.com", "mailto", false, "", std::nullopt, "someone@example.com", std::nullopt,
       std::nullopt, "null", "mailto:someone@example.com"},
      {"blob:https://a.example:8080/uuid", "blob", false, "", std::nullopt, "https://a.example:8080/uuid",
       std::nullopt, std::nullopt, "https://a.example:8080", "blob:https://a.example:8080/uuid"},
      {"blob:ftp://a.example/uuid", "blob", false, "", std::nullopt, "ftp://a.example/uuid", std::nullopt,
       std::nullopt, "null", "blob:ftp://a.example/uuid"},
      {"file:///C:/x", "file", true, "", std::nullopt, "/C:/x", std::nullopt, std::nullopt, "null", "file:///C:/x"},
      {"about:blank", "about", false, "", std::nullopt, "blank", std::nullopt, std::nullopt, "null", "about:blank"},
      {"https://\u0440\u0444.example/", "https", true, "xn--p1ai.example", std::nullopt, "/", std::nullopt,
       std::nullopt, "https://xn--p1ai.example", "https://xn--p1ai.example/"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input);
    Url url = parse_ok(c.input);
    EXPECT_EQ(url.scheme(), c.scheme);
    EXPECT_EQ(url.has_host(), c.has_host);
    EXPECT_EQ(url.host(), c.host);
    EXPECT_EQ(url.port(), c.port);
    EXPECT_EQ(url.path(), c.path);
    EXPECT_EQ(url.query(), c.query);
    EXPECT_EQ(url.fragment(), c.fragment);
    EXPECT_EQ(url.origin(), c.origin);
    EXPECT_EQ(url.href(), c.href);
  }
}

// The input is checked for tabs, newlines and bytes above 0x7F a word at a
// time; each must be found wherever it sits, in a word or in the tail.
TEST(Url, FindsTabsNewlinesAndMalformedUtf8AtAnyOffset) {
  const std::string clean = "https://example.com/abcdefghijklmnop?q=1#frag";
  // The reference href of the clean input, which every variant with a control character inserted
  // must reproduce, since tabs and newlines are stripped.
  const std::string href(parse_ok(clean).href());
  // Inserting before each byte from the second onward moves the control character across every
  // offset inside the string.
  for (std::size_t at = 1; at < clean.size(); ++at) {
    for (const char* control : {"\t", "\n", "\r"}) {
      std::string input = clean;
      input.insert(at, control);
      EXPECT_EQ(parse_ok(input).href(), href) << "at " << at;
    }
  }
  // Prefixes of 0 to 19 bytes put the invalid byte 0xFF at each position within and past a word,
  // and it must come back as the percent-encoded UTF-8 of U+FFFD.
  for (std::size_t before = 0; before < 20; ++before) {
    const std::string text(before, 'x');
    Url url = parse_ok("https://e.com/#" + text + "\xFF" + "yz");
    EXPECT_EQ(url.fragment(), text + "%EF%BF%BDyz") << "after " << before;
  }
}

// A bare name replaces the last path segment, a query keeps the path, a fragment keeps path and
// query, a scheme-relative input keeps only the scheme, and an empty input drops the base's
// fragment.
TEST(Url, ResolvesAgainstABase) {
  Url base = parse_ok("https://larkvault.com.ar/app/vault?q=1#top");
  const struct {
    const char* input;
    const char* href;
  } cases[] = {
      {"quick", "https://larkvault.com.ar/app/quick"},
      {"../x", "https://larkvault.com.ar/x"},
      {"?y", "https://larkvault.com.ar/app/vault?y"},
      {"#z", "https://larkvault.com.ar/app/vault?q=1#z"},
      {"//other.example/p", "https://other.example/p"},
      {"", "https://larkvault.com.ar/app/vault?q=1"},
  };
  for (const auto& c : cases) {
    auto url = parse_url(c.input, base);
    ASSERT_TRUE(url.ok()) << c.input;
    EXPECT_EQ(url->href(), c.href) << c.input;
  }
}

TEST(Url, AppendsFormPairsToTheQuery) {
  Url url = parse_ok("https://larkvault.com.ar/api/auth/desktop/start");
  const std::vector<FormPair> pairs = {{"provider", "google"}, {"challenge", "E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM"},
                                       {"redirect", "/vault"}};
  // Values are form-encoded, so the slash in /vault becomes %2F.
  url.append_query_pairs(pairs);
  EXPECT_EQ(url.href(),
            "https://larkvault.com.ar/api/auth/desktop/"
            "start?provider=google&challenge=E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM&redirect=%2Fvault");
  EXPECT_EQ(url.query(), "provider=google&challenge=E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM&redirect=%2Fvault");

  // Existing pairs are kept (re-serialised) and a fragment stays last.
  Url with_fragment = parse_ok("https://example.com/p?a=1+2#frag");
  // Keys and values are form-encoded too: a space becomes +, and & and = inside a value are
  // escaped so the pairs can be read back.
  const std::vector<FormPair> more = {{"redirect", ""}, {"\u00E9 x", "a&b=c"}};
  with_fragment.append_query_pairs(more);
  EXPECT_EQ(with_fragment.href(), "https://example.com/p?a=1+2&redirect=&%C3%A9+x=a%26b%3Dc#frag");
  EXPECT_EQ(with_fragment.fragment(), "frag");
  // Re-parsing the result gives the same href, so the appended query is already in canonical form.
  EXPECT_EQ(parse_url(with_fragment.href())->href(), with_fragment.href());

  Url empty = parse_ok("https://example.com/p?#f");
  // Appending no pairs to an empty query removes the ? entirely instead of keeping it.
  empty.append_query_pairs({});
  EXPECT_EQ(empty.href(), "https://example.com/p#f");
  EXPECT_EQ(empty.query(), std::nullopt);
}

TEST(Url, SetsQueryAndFragment) {
  Url url = parse_ok("https://example.com/p?old#old");
  // set_query percent-encodes the space and, because https is a special scheme, the apostrophe as
  // well.
  url.set_query("a b'");
  EXPECT_EQ(url.href(), "https://example.com/p?a%20b%27#old");
  url.set_fragment(std::nullopt);
  url.set_query(std::nullopt);
  EXPECT_EQ(url.href(), "https://example.com/p");
  url.set_fragment("x y");
  EXPECT_EQ(url.href(), "https://example.com/p#x%20y");
  EXPECT_EQ(url.fragment(), "x%20y");
}

// Parsing skips empty pieces, splits only at the first =, turns + into a space, leaves bad percent
// escapes as written and turns invalid UTF-8 into U+FFFD.
TEST(FormUrlencoded, ParsesPairs) {
  const struct {
    const char* input;
    std::vector<FormPair> pairs;
  } cases[] = {
      {"", {}},
      {"&&a=1&&", {{"a", "1"}}},
      {"code=&error=x", {{"code", ""}, {"error", "x"}}},
      {"flag", {{"flag", ""}}},
      {"a=b=c", {{"a", "b=c"}}},
      {"=v", {{"", "v"}}},
      {"a+b=c+d%2B", {{"a b", "c d+"}}},
      {"k=%C3%A9%zz%4", {{"k", "\u00E9%zz%4"}}},
      {"k=%FF%C3", {{"k", "\uFFFD\uFFFD"}}},
      {"k=\xC3", {{"k", "\uFFFD"}}},
  };
  for (const auto& c : cases) EXPECT_EQ(parse_form_urlencoded(c.input), c.pairs) << c.input;
}

TEST(FormUrlencoded, SerializesPairs) {
  // The first key holds the bytes left unencoded besides letters and digits, plus a space that
  // becomes +; the value holds the punctuation that must be escaped.
  const std::vector<FormPair> pairs = {
      {"az AZ09*-._", "!\"#$%&'()+,/:;<=>?@[\\]^`{|}~"}, {"\u00E9", ""}, {"", "\x7F"}};
  EXPECT_EQ(serialize_form_urlencoded(pairs),
            "az+AZ09*-._=%21%22%23%24%25%26%27%28%29%2B%2C%2F%3A%3B%3C%3D%3E%3F%40%5B%5C%5D%5E%60%7B%7C%7D%7E"
            "&%C3%A9=&=%7F");
}

}  // namespace
}  // namespace lv
