// The sign-in's start, as pages call it through the dispatcher.
#include <gtest/gtest.h>

#include "config/constants.hpp"
#include "oauth/pkce.hpp"
#include "support/command_fixture.hpp"

namespace lv::oauth {
namespace {

using namespace test;
using desktop::Json;

class SignIn : public CommandFixture {
 protected:
  // Rebuilds the expected start URL from a verifier's challenge; `tail` carries an encoded
  // redirect when one was given.
  std::string start_url_for(const std::string& verifier, const std::string& tail = "") {
    return std::string(ORIGIN) + "/api/auth/desktop/start?provider=google&challenge=" +
           oauth::pkce_challenge(verifier) + tail;
  }
  std::string take() {
    const auto answer = call("take_oauth_verifier");
    EXPECT_TRUE(answer.ok && answer.value.is_string()) << answer.value.dump();
    // A non-string answer gives "" so the following expectations fail instead of `get` throwing.
    return answer.value.is_string() ? answer.value.get<std::string>() : "";
  }
};

TEST_F(SignIn, StartOpensTheChallengeOfTheVerifierThatIsThenTakenOnce) {
  EXPECT_EQ(call("start_oauth", Json{{"provider", "google"}, {"redirect", "/vault"}}), ok());
  const std::string verifier = take();
  EXPECT_EQ(verifier.size(), 43u);
  EXPECT_EQ(shell.opened_urls(), std::vector<std::string>{start_url_for(verifier, "&redirect=%2Fvault")});
  // The verifier is handed out only once: the second take answers ok with no value.
  EXPECT_EQ(call("take_oauth_verifier"), ok());
}

TEST_F(SignIn, ANullRedirectAddsNothing) {
  EXPECT_EQ(call("start_oauth", Json{{"provider", "google"}, {"redirect", nullptr}}), ok());
  EXPECT_EQ(shell.opened_urls(), std::vector<std::string>{start_url_for(take())});
}

// A second start replaces the verifier, so only the second opened URL matches the challenge of the
// verifier taken.
TEST_F(SignIn, OnlyTheLastStartedVerifierIsPending) {
  EXPECT_EQ(call("start_oauth", Json{{"provider", "google"}}), ok());
  EXPECT_EQ(call("start_oauth", Json{{"provider", "google"}}), ok());
  const auto opened = shell.opened_urls();
  ASSERT_EQ(opened.size(), 2u);
  EXPECT_NE(opened[0], opened[1]);
  EXPECT_EQ(opened[1], start_url_for(take()));
}

TEST_F(SignIn, AnUnknownProviderKeepsTheEarlierSignInAndOpensNothing) {
  EXPECT_EQ(call("start_oauth", Json{{"provider", "google"}}), ok());
  // Providers are matched case-sensitively; each rejected start opens nothing and leaves the
  // earlier verifier pending.
  for (const char* provider : {"Apple", "GOOGLE", "github"}) {
    EXPECT_EQ(call("start_oauth", Json{{"provider", provider}}), rejected("unknown provider"));
  }
  ASSERT_EQ(shell.opened_urls().size(), 1u);
  EXPECT_EQ(shell.opened_urls()[0], start_url_for(take()));
}

// The browser may still have been reached some other way; the verifier
// stays so that a returning code still lands on the login page.
TEST_F(SignIn, AFailedLaunchAnswersItsTextAndKeepsTheNewVerifier) {
  shell.set_opener_result(make_error("No such file or directory (os error 2)"));
  // The opener's error text is returned as the rejection, unchanged.
  EXPECT_EQ(call("start_oauth", Json{{"provider", "apple"}}), rejected("No such file or directory (os error 2)"));
  const std::string verifier = take();
  ASSERT_EQ(shell.opened_urls().size(), 1u);
  EXPECT_EQ(shell.opened_urls()[0], std::string(ORIGIN) +
                                        "/api/auth/desktop/start?provider=apple&challenge=" +
                                        oauth::pkce_challenge(verifier));
}

}  // namespace
}  // namespace lv::oauth
