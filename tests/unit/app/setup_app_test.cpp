/*
 * Runs the program's setup hook over the fake shell, with background work replaced by callables
 * that record their names. The happy path is expected to build the tray and both windows, register
 * the quick-window shortcut, and then call the lock watcher, the packaged query and the update
 * task in that order. Start-up is expected to go on when the shortcut is taken, and to end with
 * exit code 101 when the tray or a window fails, with none of the later steps done. A second
 * launch is checked separately: it must bring the main window forward and pass on at most one deep
 * link.
 */
#include "app/setup_app.hpp"

#include <gtest/gtest.h>

#include "app/single_instance.hpp"
#include "desktop/fake/fake_shell.hpp"
#include "support/two_windows.hpp"
#include "oauth/oauth_state.hpp"
#include "windows/window_operations.hpp"

namespace lv::app {
namespace {

using windows::kMainWindow;
using windows::kQuickWindow;
using windows::quick_shortcut_handler;

// The facilities the setup hook and a second launch rely on, as start-up
// registers them.
desktop::AppBuilder builder_for_setup() {
  desktop::AppBuilder builder;
  // The single-instance callback is what `second_launch` reaches, and the shortcut handler is what
  // `press_shortcut` reaches; tests below rely on both.
  builder.facility(desktop::SingleInstanceConfig{single_instance_callback})
      .facility(desktop::DeepLinkConfig{})
      .facility(desktop::OpenerConfig{})
      .facility(desktop::GlobalShortcutConfig{quick_shortcut_handler});
  builder.manage<oauth::OAuthState>();
  return builder;
}

// Each test sets `packaged_` or the shell's failures first, then calls `start()`, which builds and
// starts in one step; later changes do not reach the setup hook.
class SetupApp : public ::testing::Test {
 protected:
  // The program's builder, with background work that only records its calls.
  void start() {
    auto builder = builder_for_setup();
    // The three callables are, in order, the lock watcher, the packaged query (answering
    // `packaged_`) and the update task; `calls_` records the order in which setup calls them.
    BackgroundWork work{[this](const desktop::AppHandle&) { calls_.push_back("lock watcher"); },
                        [this] {
                          calls_.push_back("packaged?");
                          return packaged_;
                        },
                        [this](const desktop::AppHandle&) { calls_.push_back("update task"); }};
    // The hook owns its own copy of `work`; those callables write into this fixture through
    // `this`.
    builder.setup([work](const desktop::AppHandle& app) { return setup_app_with(app, work); });
    auto context = shell_.context();
    // The tray needs an icon, so without one start-up would fail at the tray.
    context.default_window_icon = test::one_pixel_icon();
    // Declares "larkvault" as the deep-link scheme; the second-launch cases are checked against
    // it.
    context.facility_config = {{"deep-link", {{"desktop", {{"schemes", {"larkvault"}}}}}}};
    ASSERT_TRUE(shell_.build(std::move(builder), std::move(context)).ok());
    shell_.start();
  }
  bool has_window(const char* label) const { return shell_.app().get_window(label).has_value(); }

  desktop::fake::Shell shell_;
  std::vector<std::string> calls_;
  bool packaged_ = false;
};

TEST_F(SetupApp, CreatesTheTrayTheWindowsAndTheBackgroundWork) {
  start();
  // No exit code means the setup hook returned success and the program kept running.
  EXPECT_FALSE(shell_.exit_code().has_value());
  EXPECT_TRUE(shell_.tray().has_value());
  EXPECT_TRUE(shell_.window(kMainWindow).visible);
  EXPECT_FALSE(shell_.window(kQuickWindow).visible);
  EXPECT_EQ(shell_.registered_shortcuts(), std::vector<std::string>{"CmdOrCtrl+Alt+P"});
  EXPECT_EQ(calls_, (std::vector<std::string>{"lock watcher", "packaged?", "update task"}));
  // The shortcut reaches the quick window.
  shell_.press_shortcut("CmdOrCtrl+Alt+P", desktop::ShortcutState::pressed);
  EXPECT_TRUE(shell_.window(kQuickWindow).visible);
}

TEST_F(SetupApp, NoUpdateTaskWhenPackaged) {
  // With the packaged query answering true, the update task is expected not to be called.
  packaged_ = true;
  start();
  EXPECT_EQ(calls_, (std::vector<std::string>{"lock watcher", "packaged?"}));
}

TEST_F(SetupApp, ATakenShortcutIsOnlyReported) {
  // The shortcut is marked taken before start-up, so registration fails. The only effect expected
  // is the exact line on standard error; everything after still runs.
  shell_.set_shortcut_taken("CmdOrCtrl+Alt+P", "keys already grabbed");
  ::testing::internal::CaptureStderr();
  start();
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "global shortcut CmdOrCtrl+Alt+P unavailable: keys already grabbed\n");
  EXPECT_FALSE(shell_.exit_code().has_value());
  EXPECT_TRUE(has_window(kMainWindow) && has_window(kQuickWindow) && shell_.tray().has_value());
  EXPECT_EQ(calls_, (std::vector<std::string>{"lock watcher", "packaged?", "update task"}));
}

// Each case uses a fresh shell and names the part that fails. `tray` and `main` say what should
// still exist: nothing when the tray fails, the tray alone when main fails, the tray and main when
// quick fails. This fixes the build order as tray, main, quick.
TEST(SetupAppFailures, TrayOrWindowFailuresEndStartUp) {
  const struct {
    const char* failing;
    bool tray, main;
  } cases[] = {{"tray", false, false}, {kMainWindow, true, false}, {kQuickWindow, true, true}};
  for (const auto& c : cases) {
    desktop::fake::Shell shell;
    if (std::string(c.failing) == "tray") {
      shell.fail_tray_build("no tray host");
    } else {
      shell.fail_window_build(c.failing, "no window");
    }
    std::vector<std::string> calls;
    auto builder = builder_for_setup();
    BackgroundWork work{[&](const desktop::AppHandle&) { calls.push_back("lock watcher"); },
                        [&] { return false; }, [&](const desktop::AppHandle&) { calls.push_back("update task"); }};
    builder.setup([work](const desktop::AppHandle& app) { return setup_app_with(app, work); });
    auto context = shell.context();
    context.default_window_icon = test::one_pixel_icon();
    ASSERT_TRUE(shell.build(std::move(builder), std::move(context)).ok());
    ::testing::internal::CaptureStderr();
    shell.start();
    const auto err = ::testing::internal::GetCapturedStderr();
    // 101 is the exit code expected when the setup hook fails.
    EXPECT_EQ(shell.exit_code(), 101) << c.failing;
    EXPECT_NE(err.find("Failed to setup app: "), std::string::npos) << err;
    EXPECT_EQ(shell.tray().has_value(), c.tray) << c.failing;
    EXPECT_EQ(shell.app().get_window(kMainWindow).has_value(), c.main) << c.failing;
    // The quick window must be absent unless it is the failing one; in that case its presence is
    // not checked.
    EXPECT_FALSE(shell.app().get_window(kQuickWindow).has_value() && std::string(c.failing) != kQuickWindow);
    EXPECT_TRUE(shell.registered_shortcuts().empty()) << c.failing;
    // No shortcut and no background work after a failure, so both must come after the windows in
    // setup.
    EXPECT_TRUE(calls.empty()) << c.failing;
  }
}

// The hook is expected to pass on a deep link only for a single argument in the registered scheme,
// matched regardless of case. Two such arguments, another scheme, or text that is not a URL yield
// none. The main window is shown in every case.
TEST_F(SetupApp, ASecondLaunchPassesOneDeepLinkOnAndShowsTheMainWindow) {
  start();
  const struct {
    std::vector<std::string> args;
    bool deep_link;
  } cases[] = {
      {{"/usr/bin/larkvault"}, false},
      {{"/usr/bin/larkvault", "larkvault://open?path=%2Fapp"}, true},
      {{"/usr/bin/larkvault", "LARKVAULT://open"}, true},
      {{"/usr/bin/larkvault", "larkvault://open", "larkvault://open"}, false},
      {{"/usr/bin/larkvault", "https://larkvault.com.ar/app"}, false},
      {{"/usr/bin/larkvault", "not a url"}, false},
  };
  for (const auto& c : cases) {
    // The main window is hidden and minimized before each case, so showing, restoring and focusing
    // are seen afresh.
    shell_.set_window(kMainWindow, [](auto& w) {
      w.visible = false;
      w.minimized = true;
    });
    shell_.clear_ops();
    // Only emits after this count belong to this launch; earlier cases' events stay in the list.
    const auto emits_before = shell_.emits().size();
    shell_.second_launch(c.args, "/");
    // The second launch's callback may queue work for the main thread; pumping runs it before the
    // checks.
    shell_.pump();
    const auto emits = shell_.emits();
    const auto deep_links = std::count_if(emits.begin() + static_cast<std::ptrdiff_t>(emits_before), emits.end(),
                                          [](const auto& e) { return e.event == "deep-link://new-url"; });
    EXPECT_EQ(deep_links, c.deep_link ? 1 : 0) << c.args.back();
    const auto w = shell_.window(kMainWindow);
    EXPECT_TRUE(w.visible && !w.minimized && w.focused) << c.args.back();
    const auto ops = shell_.ops_of(kMainWindow);
    // At least three operations on the main window are expected, with focusing last, after it has
    // been shown and restored.
    ASSERT_GE(ops.size(), 3u);
    EXPECT_EQ(ops.back().op, "set_focus");
  }
}

}  // namespace
}  // namespace lv::app
