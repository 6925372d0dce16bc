// The sign-in's return: what each deep link does to the pending verifier and
// to the main window.
#include "oauth/deep_link.hpp"

#include <gtest/gtest.h>

#include "config/constants.hpp"
#include "support/command_fixture.hpp"

namespace lv::oauth {
namespace {

using namespace test;
using desktop::Json;
using desktop::fake::WindowOp;

// 43 characters, the same length as the verifiers `make_pkce_verifier` makes.
const std::string kVerifier(43, 'v');

// untouched: no window op at all; shown: the main window is shown without navigating; landed: it
// is shown and navigated to `landing`.
enum class Main { untouched, shown, landed };

struct Outcome {
  Main main;
  std::string landing;  // when landed
  bool verifier_kept;   // when one was pending
};

class DeepLink : public CommandFixture {
 protected:
  // Hands `payload` to the listener with or without a sign-in pending and
  // gives what happened.
  std::pair<std::vector<WindowOp>, std::optional<std::string>> deliver(const Json& payload, bool pending) {
    // A pending sign-in is planted only when asked; without it, a code takes the "expired" road.
    if (pending) state().replace_verifier(kVerifier);
    shell.clear_ops();
    oauth::deep_link_listener(shell.app(), payload);
    // Taking the verifier also clears it, so every delivery starts from the same state.
    return {shell.ops(), state().take_verifier()};
  }

};

// From the cases: a code is accepted at 8 to 128 characters of letters, digits, '-' and '_', so
// "abcd123" (7 chars) and 129 chars are invalid. It is percent-decoded first, so %2D gives '-' but
// %2E gives '.', which is refused. A code wins over an error, the first code wins over a later
// one, and the fragment is ignored. The scheme's case, a path, userinfo and a port don't matter,
// but the host must be exactly "auth" or "open".
TEST_F(DeepLink, OutcomeOfEachLinkWithAVerifierPending) {
  const std::string c128(128, 'a');
  const std::string e65(65, 'e');
  // `invalid` and `abandoned` land on the same page; only an invalid code keeps the pending
  // verifier, while an abandoned sign-in clears it.
  const Outcome invalid{Main::landed, "/login?error=desktop_auth_invalid", true};
  const Outcome abandoned{Main::landed, "/login?error=desktop_auth_invalid", false};
  const Outcome untouched{Main::untouched, "", true};
  const std::vector<std::pair<std::string, Outcome>> cases = {
      {"larkvault://auth?code=abcd1234", {Main::landed, "/desktop-login#code=abcd1234", true}},
      {"larkvault://auth?code=Ab-_0189", {Main::landed, "/desktop-login#code=Ab-_0189", true}},
      {"larkvault://auth?code=" + c128, {Main::landed, "/desktop-login#code=" + c128, true}},
      {"larkvault://auth?code=" + c128 + "a", invalid},
      {"larkvault://auth?code=abcd123", invalid},
      {"larkvault://auth?code=", invalid},
      {"larkvault://auth?code=abcd.1234", invalid},
      {"larkvault://auth?code=abcd~1234", invalid},
      {"larkvault://auth?code=abcd+1234", invalid},
      {"larkvault://auth?code=abcd%2E1234", invalid},
      {"larkvault://auth?code=abcd%2D1234", {Main::landed, "/desktop-login#code=abcd-1234", true}},
      {"larkvault://auth?error=access_denied&code=abcd1234", {Main::landed, "/desktop-login#code=abcd1234", true}},
      {"larkvault://auth?code=abcd1234&code=zzzz9999", {Main::landed, "/desktop-login#code=abcd1234", true}},
      {"larkvault://auth?code=abcd1234#code=zzzz9999", {Main::landed, "/desktop-login#code=abcd1234", true}},
      {"LarkVault://auth?code=abcd1234", {Main::landed, "/desktop-login#code=abcd1234", true}},
      {"larkvault://auth/callback?code=abcd1234", {Main::landed, "/desktop-login#code=abcd1234", true}},
      {"larkvault://user@auth:99?code=abcd1234", {Main::landed, "/desktop-login#code=abcd1234", true}},
      {"larkvault://auth?error=access_denied", {Main::landed, "/login?error=access_denied", false}},
      {"larkvault://auth?error=Access_Denied", abandoned},
      {"larkvault://auth?error=", abandoned},
      {"larkvault://auth?error=" + e65, abandoned},
      {"larkvault://auth?error=" + e65.substr(1), {Main::landed, "/login?error=" + e65.substr(1), false}},
      {"larkvault://auth?error=a%26b", abandoned},
      {"larkvault://auth", abandoned},
      {"larkvault://auth?", abandoned},
      {"larkvault://open", {Main::shown, "", true}},
      {"larkvault://open?error=access_denied", {Main::shown, "", true}},
      {"larkvault://AUTH?code=abcd1234", untouched},
      {"larkvault:auth?code=abcd1234", untouched},
      {"larkvault:///auth?code=abcd1234", untouched},
      {"larkvault://authx?code=abcd1234", untouched},
      {"https://auth/?code=abcd1234", untouched},
      {"otherapp://auth?code=abcd1234", untouched},
  };
  for (const auto& [link, expected] : cases) {
    SCOPED_TRACE(link);
    // Each link goes in as a one-element array, with a verifier pending.
    const auto [ops, verifier] = deliver(Json::array({link}), true);
    switch (expected.main) {
      case Main::untouched: EXPECT_TRUE(ops.empty()); break;
      // `main_shown(std::nullopt)` stands for the main window shown with no navigation.
      case Main::shown: EXPECT_EQ(ops, main_shown(std::nullopt)); break;
      case Main::landed: EXPECT_EQ(ops, main_shown(expected.landing)); break;
    }
    EXPECT_EQ(verifier, expected.verifier_kept ? std::optional(kVerifier) : std::nullopt);
  }
}

// Without a pending sign-in, a well-formed code lands on "expired", a malformed one still lands on
// "invalid", and an error passes through unchanged.
TEST_F(DeepLink, ACodeWithoutAPendingSignInHasExpired) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"larkvault://auth?code=abcd1234", "/login?error=desktop_auth_expired"},
      {"larkvault://auth?code=abc", "/login?error=desktop_auth_invalid"},
      {"larkvault://auth?error=access_denied", "/login?error=access_denied"},
  };
  for (const auto& [link, landing] : cases) {
    SCOPED_TRACE(link);
    const auto [ops, verifier] = deliver(Json::array({link}), false);
    EXPECT_EQ(ops, main_shown(landing));
    EXPECT_EQ(verifier, std::nullopt);
  }
}

// One bad element spoils the whole payload, so even the valid first link is not acted on;
// non-arrays, null and an empty array are ignored too, and the verifier stays.
TEST_F(DeepLink, APayloadThatIsNotAListOfUrlsIsIgnoredWhole) {
  for (const Json& payload : {
           Json::parse(R"(["larkvault://auth?error=access_denied", "not a url"])"),
           Json::parse(R"(["larkvault://auth?error=access_denied", 5])"),
           Json::parse(R"(["larkvault://auth?error=access_denied", null])"),
           Json::parse(R"(["larkvault://auth?error=access_denied", ["larkvault://open"]])"),
           Json::parse(R"("larkvault://auth?error=access_denied")"),
           Json::parse(R"({"url":"larkvault://auth?error=access_denied"})"),
           Json::parse(R"(null)"),
           Json::array(),
       }) {
    SCOPED_TRACE(payload.dump());
    const auto [ops, verifier] = deliver(payload, true);
    EXPECT_TRUE(ops.empty());
    EXPECT_EQ(verifier, kVerifier);
  }
}

// The error link clears the verifier first, so the code link that follows finds none and lands on
// "expired"; both sets of ops appear in that order.
TEST_F(DeepLink, LinksOfOnePayloadAreHandledInOrder) {
  const auto [ops, verifier] =
      deliver(Json::array({"larkvault://auth?error=access_denied", "larkvault://auth?code=abcd1234"}), true);
  auto expected = main_shown("/login?error=access_denied");
  const auto second = main_shown("/login?error=desktop_auth_expired");
  expected.insert(expected.end(), second.begin(), second.end());
  EXPECT_EQ(ops, expected);
  EXPECT_EQ(verifier, std::nullopt);
}

// The landing URL is ORIGIN followed by the path and fragment; the page then takes the verifier
// once, and a second take answers ok with no value.
TEST_F(DeepLink, ASignInEndsWithThePageTakingTheVerifier) {
  state().replace_verifier(kVerifier);
  oauth::deep_link_listener(shell.app(), Json::array({"larkvault://auth?code=abcd1234"}));
  EXPECT_EQ(shell.window("main").url, std::string(ORIGIN) + "/desktop-login#code=abcd1234");
  EXPECT_EQ(call("take_oauth_verifier"), ok(kVerifier));
  EXPECT_EQ(call("take_oauth_verifier"), ok());
}

// Without a main window, no op is recorded, yet the abandoned sign-in's verifier is still cleared.
TEST_F(DeepLink, WithoutAMainWindowTheAbandonedSignInIsStillCleared) {
  // A fresh app whose setup builds no window.
  desktop::fake::Shell bare;
  desktop::AppBuilder builder;
  // Only the OAuth state is managed, which is all the listener needs to reach the verifier.
  builder.manage<oauth::OAuthState>();
  ASSERT_TRUE(bare.build(std::move(builder), bare.context()).ok());
  bare.start();
  auto& pending = bare.app().state<oauth::OAuthState>();
  pending.replace_verifier(kVerifier);
  oauth::deep_link_listener(bare.app(), Json::array({"larkvault://auth?error=access_denied"}));
  EXPECT_TRUE(bare.ops().empty());
  EXPECT_EQ(pending.take_verifier(), std::nullopt);
}

}  // namespace
}  // namespace lv::oauth
