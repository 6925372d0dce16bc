/*
 * Checks the sign-in start URL: ORIGIN, the path, provider, challenge and, when given, a
 * form-encoded redirect, with only "google" and "apple" exactly as written accepted.
 */
#include "oauth/start_url.hpp"

#include <gtest/gtest.h>

#include "config/constants.hpp"

namespace lv::oauth {
namespace {

constexpr const char* kChallenge = "E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM";

TEST(StartUrl, QueryPairsWrittenAsAForm) {
  struct Case {
    const char* provider;
    std::optional<std::string> redirect;
    const char* query_tail;  // after "challenge=" + the challenge
  };
  // An empty redirect still adds "&redirect=". A space becomes '+', and '~', '+', '#' and '%' are
  // percent-encoded while "*-._" are kept. Non-ASCII is encoded as UTF-8 bytes, so "Ñ" gives
  // %C3%91.
  const Case cases[] = {
      {"google", std::nullopt, ""},
      {"apple", "", "&redirect="},
      {"google", "/vault", "&redirect=%2Fvault"},
      {"google", "/a?b=c&d e", "&redirect=%2Fa%3Fb%3Dc%26d+e"},
      {"apple", "*-._~+#%", "&redirect=*-._%7E%2B%23%25"},
      {"google", "Ñandú/ok", "&redirect=%C3%91and%C3%BA%2Fok"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.redirect.value_or("(none)"));
    const auto url = build_oauth_start_url(c.provider, kChallenge, c.redirect);
    ASSERT_TRUE(url.ok()) << url.error().message;
    EXPECT_EQ(*url, std::string(ORIGIN) + "/api/auth/desktop/start?provider=" + c.provider +
                        "&challenge=" + kChallenge + c.query_tail);
  }
}

TEST(StartUrl, OnlyTheTwoProvidersAsWritten) {
  // A different case, a trailing space, an empty name and another provider are all refused with
  // "unknown provider".
  for (const char* provider : {"Apple", "GOOGLE", "google ", "", "github"}) {
    SCOPED_TRACE(provider);
    const auto url = build_oauth_start_url(provider, kChallenge, "/vault");
    ASSERT_FALSE(url.ok());
    EXPECT_EQ(url.error().message, "unknown provider");
  }
}

}  // namespace
}  // namespace lv::oauth
