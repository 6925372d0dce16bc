/*
 * Tests the biometric status and authenticate commands, the choice of window that owns the prompt,
 * and the launch-at-login switch, each run to its end through FakeApp. The biometric commands take
 * an injected job in place of the system query, and every Windows answer is tried against both.
 * `biometric_prompt_active` is a shared global flag that must be set while the job runs and
 * cleared again before the command's answer is read, including when the job throws.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <optional>
#include <stdexcept>
#include <string>

#include "commands/autostart_enabled.hpp"
#include "commands/biometric_authenticate.hpp"
#include "commands/biometric_status.hpp"
#include "commands/set_autostart.hpp"
#include "native/biometric_prompt_active.hpp"
#include "unit/native/fake_app.hpp"

namespace {

using lv::native::biometric_prompt_active;

// What Windows answers: a value, a failure (none), or a job that ends by
// throwing instead of returning.
struct WindowsAnswer {
  // Used as the parameterised test's name suffix by the name generator in
  // INSTANTIATE_TEST_SUITE_P.
  const char* name;
  std::optional<std::int32_t> value;
  bool throws;
  bool yes;
};

// Only the value 0 counts as yes; the nonzero codes, a missing value and a throwing job all read
// as no.
const WindowsAnswer kAnswers[] = {
    {"Success", 0, false, true},        {"DeviceNotPresent", 1, false, false},
    {"NotConfiguredForUser", 2, false, false}, {"DeviceBusyOrCanceled", 6, false, false},
    {"Failure", std::nullopt, false, false}, {"JobEndsAbnormally", std::nullopt, true, false},
};

class WithEachWindowsAnswer : public testing::TestWithParam<WindowsAnswer> {};

TEST_P(WithEachWindowsAnswer, BiometricStatusIsAvailableOnlyForAvailable) {
  const auto& c = GetParam();
  lv::test::FakeApp fake;
  // This lambda replaces the system query, so the command sees exactly the answer chosen for the
  // case.
  auto status = fake.run(lv::commands::biometric_status(*fake.app, [&c]() -> std::optional<std::int32_t> {
    if (c.throws) throw std::runtime_error("the pool lost it");
    return c.value;
  }));
  EXPECT_EQ(lv::native::biometric_status_json(status).dump(),
            c.yes ? R"({"available":true,"kind":"windowsHello"})" : R"({"available":false,"kind":"none"})");
}

TEST_P(WithEachWindowsAnswer, BiometricAuthenticateIsTrueOnlyForVerifiedAndClearsTheFlagBeforeAnswering) {
  const auto& c = GetParam();
  lv::test::FakeApp fake;
  std::atomic<bool> flag_during_prompt{false};
  std::string reason_shown;
  const bool verified = fake.run(lv::commands::biometric_authenticate(
      *fake.app, "Unlock the vault", [&](lv::native::VerificationJob job) -> std::optional<std::int32_t> {
        flag_during_prompt = biometric_prompt_active.load();
        reason_shown = job.reason;
        if (c.throws) throw std::runtime_error("the pool lost it");
        return c.value;
      }));
  EXPECT_EQ(verified, c.yes);
  EXPECT_TRUE(flag_during_prompt.load());
  EXPECT_FALSE(biometric_prompt_active.load());
  EXPECT_EQ(reason_shown, "Unlock the vault");
}

INSTANTIATE_TEST_SUITE_P(Answers, WithEachWindowsAnswer, testing::ValuesIn(kAnswers),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

// Here (Linux, or Wine, which has no UserConsentVerifier class) the real
// roads end in "no".
TEST(WithoutWindowsHello, BothCommandsAnswerNoAndTheFlagIsClearedAfterwards) {
  lv::test::FakeApp fake;
  // With the main window shown, the paths that do not inject a job must still answer no for both
  // commands.
  fake.show("main", true);
  EXPECT_EQ(lv::native::biometric_status_json(fake.run(lv::commands::biometric_status(*fake.app))).dump(),
            R"({"available":false,"kind":"none"})");
  EXPECT_FALSE(fake.run(lv::commands::biometric_authenticate(*fake.app, "Unlock the vault")));
  EXPECT_FALSE(biometric_prompt_active.load());
}

struct OwnerCase {
  const char* name;
  // `quick_query_fails` makes asking the quick window for its visibility return an error.
  bool quick_visible, main_visible, quick_query_fails;
  const char* owner;  // nullptr: no owner
};

class PromptOwner : public testing::TestWithParam<OwnerCase> {};

TEST_P(PromptOwner, IsTheQuickWindowFirstThenTheMainWindowWhenShown) {
  const auto& c = GetParam();
  lv::test::FakeApp fake;
  fake.show("quick", c.quick_visible);
  fake.show("main", c.main_visible);
  if (c.quick_query_fails) {
    // With the quick window's visibility query failing, the chooser must pass over it to the main
    // window, as in the QuickUnanswered case.
    fake.shell->set_window("quick", [](auto& w) { w.visibility_error = lv::make_error("gone"); });
  }
  // The coroutine lambda is called at once with the app, so `run` drives the task it returns.
  auto chosen = fake.run([](lv::desktop::AppHandle app) -> lv::desktop::Task<std::optional<std::string>> {
    auto window = lv::commands::visible_prompt_parent(app);
    co_return window ? std::optional<std::string>(window->label()) : std::nullopt;
  }(*fake.app));
  EXPECT_EQ(chosen, c.owner ? std::optional<std::string>(c.owner) : std::nullopt);

  std::optional<bool> job_had_owner;
  (void)fake.run(lv::commands::biometric_authenticate(*fake.app, "", [&](lv::native::VerificationJob job) {
    job_had_owner = job.owner.has_value();
    return std::optional<std::int32_t>();
  }));
  EXPECT_EQ(job_had_owner, c.owner != nullptr);
}

INSTANTIATE_TEST_SUITE_P(Windows, PromptOwner,
                         testing::Values(OwnerCase{"BothHidden", false, false, false, nullptr},
                                         OwnerCase{"MainShown", false, true, false, "main"},
                                         OwnerCase{"QuickShown", true, false, false, "quick"},
                                         OwnerCase{"BothShown", true, true, false, "quick"},
                                         OwnerCase{"QuickUnanswered", true, true, true, "main"}),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

// The fake's windows have no Win32 handle, so the owner callback yields nullptr rather than a
// window.
TEST(PromptOwner, WithoutAWin32HandleTheJobGetsNoWindowToOwnThePrompt) {
  lv::test::FakeApp fake;  // the fake's windows have handles of another kind
  auto window = fake.app->get_window("main");
  ASSERT_TRUE(window.has_value());
  auto owner = lv::commands::prompt_owner(*window);
  EXPECT_EQ(fake.run([](lv::native::PromptOwner o) -> lv::desktop::Task<void*> { co_return o(); }(owner)), nullptr);
}

TEST(LaunchAtLogin, UnpackagedTheFacilityIsSwitchedAndAsked) {
  lv::test::FakeApp fake;
  EXPECT_FALSE(fake.run(lv::commands::autostart_enabled(*fake.app)));
  // Switching off twice in a row checks that turning off an already disabled facility still
  // succeeds and still reads as off.
  for (bool on : {true, false, false}) {
    auto switched = fake.run(lv::commands::set_autostart(*fake.app, on));
    ASSERT_TRUE(switched.ok()) << switched.error().message;
    EXPECT_EQ(fake.shell->autostart_enabled(), on);
    EXPECT_EQ(fake.run(lv::commands::autostart_enabled(*fake.app)), on);
  }
}

TEST(LaunchAtLogin, TheFacilitysFailureIsPassedOnUnchangedOrReadsAsOff) {
  lv::test::FakeApp fake;
  ASSERT_TRUE(fake.run(lv::commands::set_autostart(*fake.app, true)).ok());
  // The facility's failure message must come back unchanged from the switch, and a failing query
  // reads as off even though it was switched on before.
  fake.shell->set_autostart_error(lv::make_error("Permission denied: ~/.config/autostart"));
  auto switched = fake.run(lv::commands::set_autostart(*fake.app, false));
  ASSERT_FALSE(switched.ok());
  EXPECT_EQ(switched.error().message, "Permission denied: ~/.config/autostart");
  EXPECT_FALSE(fake.run(lv::commands::autostart_enabled(*fake.app)));
}

}  // namespace
