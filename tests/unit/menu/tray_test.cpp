/*
 * Builds an app on the fake shell with a tray, a main window and a quick window, then checks what
 * the tray offers and does. It checks the menu labels under each LANGUAGE value, what each menu
 * item does to windows, events and exit, which icon events show the main window, and that start-up
 * without an icon exits. `build` clears the start-up ops so that `op_names`, which renders each
 * recorded op as "window op", sees only what the test itself caused.
 */
#include "menu/tray.hpp"

#include <gtest/gtest.h>

#include <cstdlib>

#include "desktop/fake/fake_shell.hpp"
#include "support/two_windows.hpp"
#include "windows/window_operations.hpp"

namespace lv::menu {
namespace {

using windows::build_main_window;
using windows::build_quick_window;
using windows::kQuickWindow;

class Tray : public ::testing::Test {
 protected:
  void build(bool with_icon = true) {
    auto context = shell_.context();
    // Only `build(false)` leaves the default icon unset, which NoDefaultWindowIconStopsStartUp
    // needs to reach the failing start-up.
    if (with_icon) context.default_window_icon = test::one_pixel_icon();
    desktop::AppBuilder builder;
    builder.setup([](const desktop::AppHandle& app) -> Status {
      // The tray's own failure is returned whole; the window builders' failures are unwrapped into
      // a Status with `.error()`.
      if (auto tray = build_tray(app); !tray) return tray;
      if (auto main = build_main_window(app); !main) return main.error();
      if (auto quick = build_quick_window(app); !quick) return quick.error();
      return {};
    });
    ASSERT_TRUE(shell_.build(std::move(builder), std::move(context)).ok());
    shell_.start();
    // Start-up ops are dropped so each expectation compares only the ops from the test's own
    // clicks and events.
    shell_.clear_ops();
  }
  std::vector<std::string> op_names() const {
    std::vector<std::string> names;
    for (const auto& op : shell_.ops()) names.push_back(op.window + " " + op.op);
    return names;
  }

  desktop::fake::Shell shell_;
};

struct Labels {
  const char* language;
  std::vector<std::string> labels;
};

TEST_F(Tray, MenuInTheUsersLanguage) {
#ifdef _WIN32
  GTEST_SKIP() << "the UI language comes from the system here: the tray_language scenario of "
                  "tests/wine/program reads the tray menu in both languages under Wine";
#else
  // Labels are listed in menu order for the four items; the separator has no label, so it has no
  // entry here.
  const Labels cases[] = {
      {"es_AR", {"Abrir Larkvault", "Buscar\u2026", "Bloquear ahora", "Salir de Larkvault"}},
      {"en_US", {"Open Larkvault", "Search\u2026", "Lock now", "Quit Larkvault"}},
  };
  for (const auto& c : cases) {
    // Each case builds its own shell after setting LANGUAGE, so the tray is built under that
    // language rather than reused from the previous case.
    setenv("LANGUAGE", c.language, 1);
    desktop::fake::Shell shell;
    auto context = shell.context();
    context.default_window_icon = test::one_pixel_icon();
    desktop::AppBuilder builder;
    builder.setup(build_tray);
    ASSERT_TRUE(shell.build(std::move(builder), std::move(context)).ok());
    shell.start();
    const auto tray = shell.tray();
    ASSERT_TRUE(tray.has_value());
    EXPECT_EQ(tray->id, "larkvault");
    EXPECT_EQ(tray->icon, test::one_pixel_icon());
    EXPECT_FALSE(tray->menu_on_left_click);
    const auto& entries = tray->menu.entries;
    ASSERT_EQ(entries.size(), 5u);
    const char* ids[] = {"open", "search", "lock", nullptr, "quit"};
    // `i` walks the five entries and `label` only the labelled ones: the separator at i=3 is
    // skipped, so "quit" at i=4 reads labels[3].
    for (size_t i = 0, label = 0; i < entries.size(); ++i) {
      if (!ids[i]) {
        EXPECT_TRUE(std::holds_alternative<desktop::Separator>(entries[i]));
        continue;
      }
      const auto& item = std::get<desktop::MenuItem>(entries[i]);
      EXPECT_EQ(item.id, ids[i]);
      EXPECT_EQ(item.label, c.labels[label++]);
      EXPECT_TRUE(item.enabled);
      // Only the search item (i=1) carries an accelerator; every other item must have none.
      EXPECT_EQ(item.accelerator, i == 1 ? std::optional<std::string>("CmdOrCtrl+Alt+P") : std::nullopt);
    }
  }
  // LANGUAGE is removed so later tests do not run under the last case's language.
  unsetenv("LANGUAGE");
#endif
}

TEST_F(Tray, MenuItemsAct) {
  build();
  // With an empty monitor list, the search item must still toggle the quick window.
  shell_.set_monitors({});
  shell_.menu_click("open");
  EXPECT_EQ(op_names(), (std::vector<std::string>{"main unminimize", "main show", "main set_focus"}));
  shell_.clear_ops();
  shell_.menu_click("search");
  EXPECT_TRUE(shell_.window(kQuickWindow).visible);
  shell_.menu_click("search");
  EXPECT_FALSE(shell_.window(kQuickWindow).visible);

  shell_.clear_ops();
  const auto emits_before = shell_.emits().size();
  // A differently cased id, an empty id, an unknown id and the word "separator" must all be
  // ignored, with no window op and no event.
  for (const char* id : {"Open", "", "reload", "separator"}) shell_.menu_click(id);
  EXPECT_TRUE(shell_.ops().empty());
  EXPECT_EQ(shell_.emits().size(), emits_before);

  shell_.menu_click("lock");
  const auto emits = shell_.emits();
  ASSERT_EQ(emits.size(), emits_before + 1);
  // Lock emits exactly one "lock-vault" record and does not end the app.
  EXPECT_EQ(emits.back(), (desktop::fake::EmitRecord{"lock-vault", std::nullopt, nullptr}));
  EXPECT_FALSE(shell_.exit_code().has_value());

  shell_.menu_click("quit");
  // Quit ends the app with exit code 0.
  EXPECT_EQ(shell_.exit_code(), 0);
}

TEST_F(Tray, OnlyALeftButtonReleaseShowsTheMainWindow) {
  build();
  using Kind = desktop::TrayIconEvent::Kind;
  // Of the eight cases, only a click with the left button released shows the main window; press,
  // other buttons, double click, enter, move and leave do nothing.
  const struct {
    Kind kind;
    desktop::MouseButton button;
    desktop::ButtonState state;
    bool shows;
  } cases[] = {
      {Kind::click, desktop::MouseButton::left, desktop::ButtonState::released, true},
      {Kind::click, desktop::MouseButton::left, desktop::ButtonState::pressed, false},
      {Kind::click, desktop::MouseButton::right, desktop::ButtonState::released, false},
      {Kind::click, desktop::MouseButton::middle, desktop::ButtonState::released, false},
      {Kind::double_click, desktop::MouseButton::left, desktop::ButtonState::released, false},
      {Kind::enter, desktop::MouseButton::left, desktop::ButtonState::released, false},
      {Kind::move, desktop::MouseButton::left, desktop::ButtonState::released, false},
      {Kind::leave, desktop::MouseButton::left, desktop::ButtonState::released, false},
  };
  for (const auto& c : cases) {
    shell_.clear_ops();
    desktop::TrayIconEvent event;
    event.kind = c.kind;
    event.button = c.button;
    event.state = c.state;
    shell_.tray_event(event);
    const std::vector<std::string> expected =
        c.shows ? std::vector<std::string>{"main unminimize", "main show", "main set_focus"} : std::vector<std::string>{};
    // The kind, button and state print as numbers so a failing case can be told apart.
    EXPECT_EQ(op_names(), expected)
        << static_cast<int>(c.kind) << " " << static_cast<int>(c.button) << " " << static_cast<int>(c.state);
  }
}

TEST_F(Tray, NoDefaultWindowIconStopsStartUp) {
  // `build(false)` runs in a child process, which must exit with code 101 and write a message
  // matching "app icon".
  EXPECT_EXIT(build(false), ::testing::ExitedWithCode(101), "app icon");
}

}  // namespace
}  // namespace lv::menu
