#include "windows/window_operations.hpp"

#include <gtest/gtest.h>

#include "config/constants.hpp"
#include "desktop/fake/fake_shell.hpp"
#include "support/two_windows.hpp"
#include "native/biometric_prompt_active.hpp"

namespace lv::windows {
namespace {

using desktop::fake::WindowOp;

const std::string kOrigin(ORIGIN);

desktop::Monitor monitor(std::int32_t x, std::int32_t y, std::uint32_t w, std::uint32_t h, double scale) {
  desktop::Monitor m;
  m.position = {x, y};
  m.size = {w, h};
  m.work_area = {m.position, m.size};
  m.scale_factor = scale;
  return m;
}

class WindowOperations : public test::ProgramWindowsTest {
 protected:
  void TearDown() override { native::biometric_prompt_active = false; }

  desktop::AppHandle app() const { return shell_.app(); }
  std::vector<std::string> op_names(const std::string& window) const {
    std::vector<std::string> names;
    for (const auto& op : shell_.ops_of(window)) names.push_back(op.op);
    return names;
  }
  void set_quick_visible(bool visible) {
    shell_.set_window(kQuickWindow, [&](auto& w) { w.visible = visible; });
    shell_.clear_ops();
  }
  size_t quick_shown_count() const {
    size_t n = 0;
    for (const auto& e : shell_.emits()) {
      if (e.event == kQuickShownEvent && e.target == std::optional<std::string>(kQuickWindow) && e.payload.is_null()) {
        ++n;
      }
    }
    return n;
  }
};

TEST_F(WindowOperations, WindowsAreBuiltWithTheirSettings) {
  const auto main = shell_.window(kMainWindow).settings;
  EXPECT_EQ(main.url.kind, desktop::WebviewUrl::Kind::app);
  EXPECT_EQ(main.url.value, "index.html");
  EXPECT_EQ(main.title, "Larkvault");
  EXPECT_EQ(main.inner_size, (desktop::LogicalSize{1200, 800}));
  EXPECT_EQ(main.min_inner_size, (desktop::LogicalSize{900, 600}));
  EXPECT_TRUE(main.visible && main.resizable && main.decorations && !main.skip_taskbar && !main.always_on_top);
  EXPECT_EQ(main.initialization_scripts, std::vector<std::string>{origin_global_script(kOrigin)});
  EXPECT_TRUE(main.on_navigation && main.on_new_window && main.on_page_load);

  const auto quick = shell_.window(kQuickWindow).settings;
  EXPECT_EQ(quick.url.kind, desktop::WebviewUrl::Kind::external);
  EXPECT_EQ(quick.url.value, kOrigin + "/app/quick");
  EXPECT_EQ(quick.title, "Larkvault");
  EXPECT_EQ(quick.inner_size, (desktop::LogicalSize{640, 420}));
  EXPECT_FALSE(quick.min_inner_size.has_value());
  EXPECT_FALSE(quick.resizable || quick.visible || quick.decorations);
  EXPECT_TRUE(quick.always_on_top && quick.skip_taskbar && quick.visible_on_all_workspaces);
  EXPECT_TRUE(quick.initialization_scripts.empty());
  EXPECT_TRUE(quick.on_navigation && quick.on_page_load);
  EXPECT_FALSE(quick.on_new_window);
}

TEST(OriginGlobalScript, OriginIsAnEscapedStringLiteral) {
  EXPECT_EQ(origin_global_script("https://larkvault.com.ar"),
            R"(window.__LARKVAULT_ORIGIN__ = "https://larkvault.com.ar";)");
  EXPECT_EQ(origin_global_script(R"(a"b\c)"), R"(window.__LARKVAULT_ORIGIN__ = "a\"b\\c";)");
}

TEST_F(WindowOperations, ShowMainNavigatesOnlyForPathsOfTheOrigin) {
  const struct {
    std::optional<std::string> path;
    std::optional<std::string> navigates_to;
  } cases[] = {
      {std::nullopt, std::nullopt},
      {"", std::nullopt},
      {"app", std::nullopt},
      {"//evil.example/x", std::nullopt},
      {"//", std::nullopt},
      {"/", kOrigin + "/"},
      {"/x", kOrigin + "/x"},
      {"/app?tab=1#top", kOrigin + "/app?tab=1#top"},
      {"/a b", kOrigin + "/a%20b"},
  };
  for (const auto& c : cases) {
    shell_.set_window(kMainWindow, [](auto& w) {
      w.visible = false;
      w.minimized = true;
    });
    shell_.clear_ops();
    show_main_window(app(), c.path);
    std::vector<WindowOp> expected;
    if (c.navigates_to) expected.push_back({kMainWindow, "navigate", *c.navigates_to, std::nullopt});
    for (const char* op : {"unminimize", "show", "set_focus"}) expected.push_back({kMainWindow, op, {}, std::nullopt});
    EXPECT_EQ(shell_.ops_of(kMainWindow), expected) << c.path.value_or("(none)");
    const auto w = shell_.window(kMainWindow);
    EXPECT_TRUE(w.visible && !w.minimized && w.focused);
  }
}

TEST_F(WindowOperations, QuickWindowGoesToTheMonitorUnderTheCursor) {
  const struct {
    desktop::Monitor monitor;
    desktop::LogicalPosition expected;
  } cases[] = {
      {monitor(0, 0, 1920, 1080, 1.0), {640, 270}},
      {monitor(0, 0, 2880, 1620, 1.5), {640, 270}},
      {monitor(1920, 0, 2560, 1440, 1.25), {2240, 288}},
  };
  for (const auto& c : cases) {
    shell_.set_monitors({monitor(-5000, 0, 800, 600, 1.0), c.monitor});
    shell_.set_cursor(desktop::PhysicalPoint{c.monitor.position.x + 10.5, c.monitor.position.y + 20.0});
    set_quick_visible(false);
    show_quick_window(app());
    const std::vector<WindowOp> expected{{kQuickWindow, "set_position", {}, c.expected},
                                         {kQuickWindow, "show", {}, std::nullopt},
                                         {kQuickWindow, "set_focus", {}, std::nullopt}};
    EXPECT_EQ(shell_.ops_of(kQuickWindow), expected) << c.monitor.position.x;
  }
  EXPECT_EQ(quick_shown_count(), 3u);
}

TEST_F(WindowOperations, QuickWindowFallsBackToItsOwnMonitorThenStaysPut) {
  // The cursor cannot be read: the monitor holding the window.
  shell_.set_cursor(std::nullopt);
  shell_.set_window(kQuickWindow, [](auto& w) { w.current_monitor = std::optional(monitor(1920, 0, 2560, 1440, 1.25)); });
  set_quick_visible(false);
  show_quick_window(app());
  EXPECT_EQ(shell_.ops_of(kQuickWindow).front(), (WindowOp{kQuickWindow, "set_position", {}, {{2240, 288}}}));

  // The cursor lies on no monitor and the window's monitor is unknown (or its
  // question fails): shown and focused where it is, and still told.
  for (bool lookup_fails : {false, true}) {
    shell_.set_cursor(desktop::PhysicalPoint{99999, 99999});
    shell_.set_monitors({monitor(0, 0, 1920, 1080, 1.0)});
    shell_.set_window(kQuickWindow, [&](auto& w) {
      w.current_monitor = lookup_fails ? Result<std::optional<desktop::Monitor>>(make_error("no monitor"))
                                       : Result<std::optional<desktop::Monitor>>(std::optional<desktop::Monitor>());
    });
    set_quick_visible(true);  // already visible: shown, focused and told again
    show_quick_window(app());
    EXPECT_EQ(op_names(kQuickWindow), (std::vector<std::string>{"show", "set_focus"}));
  }
  EXPECT_EQ(quick_shown_count(), 3u);
}

TEST_F(WindowOperations, ShortcutPressTogglesAndReleaseDoesNothing) {
  shell_.set_monitors({monitor(0, 0, 1920, 1080, 1.0)});
  shell_.set_cursor(desktop::PhysicalPoint{100, 100});
  const desktop::ShortcutEvent press{1, desktop::ShortcutState::pressed};
  const desktop::ShortcutEvent release{1, desktop::ShortcutState::released};
  quick_shortcut_handler(app(), "CmdOrCtrl+Alt+P", press);
  EXPECT_TRUE(shell_.window(kQuickWindow).visible);
  quick_shortcut_handler(app(), "CmdOrCtrl+Alt+P", release);
  EXPECT_TRUE(shell_.window(kQuickWindow).visible);
  quick_shortcut_handler(app(), "anything else", press);
  EXPECT_FALSE(shell_.window(kQuickWindow).visible);
  shell_.clear_ops();
  quick_shortcut_handler(app(), "CmdOrCtrl+Alt+P", release);
  EXPECT_TRUE(shell_.ops().empty());
}

TEST_F(WindowOperations, AFailedVisibilityQuestionCountsAsHidden) {
  shell_.set_window(kQuickWindow, [](auto& w) {
    w.visible = true;
    w.visibility_error = make_error("gone");
  });
  shell_.clear_ops();
  hide_quick_window(app());
  EXPECT_TRUE(shell_.ops_of(kQuickWindow).empty());
  toggle_quick_window(app());  // shows
  EXPECT_EQ(op_names(kQuickWindow).back(), "set_focus");
  EXPECT_EQ(quick_shown_count(), 1u);
}

TEST_F(WindowOperations, CloseRequestsHideInsteadOfClosing) {
  shell_.set_window(kMainWindow, [](auto& w) { w.visible = true; });
  shell_.clear_ops();
  EXPECT_TRUE(shell_.close_request(kMainWindow));
  EXPECT_EQ(op_names(kMainWindow), std::vector<std::string>{"hide"});

  set_quick_visible(false);
  EXPECT_TRUE(shell_.close_request(kQuickWindow));
  EXPECT_TRUE(shell_.ops_of(kQuickWindow).empty());
  set_quick_visible(true);
  EXPECT_TRUE(shell_.close_request(kQuickWindow));
  EXPECT_EQ(op_names(kQuickWindow), std::vector<std::string>{"hide"});
}

TEST_F(WindowOperations, QuickWindowHidesOnFocusLossUnlessABiometricPromptIsOpen) {
  set_quick_visible(true);
  native::biometric_prompt_active = true;
  shell_.focus_change(kQuickWindow, false);
  EXPECT_TRUE(shell_.window(kQuickWindow).visible);
  native::biometric_prompt_active = false;
  shell_.focus_change(kQuickWindow, true);
  EXPECT_TRUE(shell_.window(kQuickWindow).visible);
  shell_.focus_change(kQuickWindow, false);
  EXPECT_FALSE(shell_.window(kQuickWindow).visible);
  // The main window ignores focus changes.
  shell_.set_window(kMainWindow, [](auto& w) { w.visible = true; });
  shell_.focus_change(kMainWindow, false);
  EXPECT_TRUE(shell_.window(kMainWindow).visible);
}

TEST(WindowOperationsWithoutWindows, DoNothing) {
  desktop::fake::Shell shell;
  desktop::AppBuilder builder;
  ASSERT_TRUE(shell.build(std::move(builder), shell.context()).ok());
  shell.start();
  show_main_window(shell.app(), "/x");
  show_quick_window(shell.app());
  hide_quick_window(shell.app());
  toggle_quick_window(shell.app());
  EXPECT_TRUE(shell.ops().empty());
  EXPECT_TRUE(shell.emits().empty());
}

}  // namespace
}  // namespace lv::windows
