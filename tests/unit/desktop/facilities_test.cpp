/*
 * Tests facilities registered on the builder: deep links taken from command-line arguments, the
 * managed-state entries that registered facilities add, and the fake shell's records of opener,
 * dialog, shortcut and autostart use. with_deep_links builds an app whose context carries a
 * deep-link scheme list and chosen process arguments.
 */
#include <gtest/gtest.h>

#include <thread>

#include "fake_app.hpp"

namespace lv::desktop {
namespace {

using test::FakeApp;

// Facility config naming larkvault as the only desktop deep-link scheme.
Json deep_link_config() { return Json{{"deep-link", {{"desktop", {{"schemes", {"larkvault"}}}}}}}; }

FakeApp with_deep_links(std::vector<std::string> own_args = {"larkvault"}) {
  // own_args is captured by reference; this holds because FakeApp's constructor runs configure
  // before with_deep_links returns.
  return FakeApp([&](AppBuilder& b, ShellContext& ctx) {
    b.facility(DeepLinkConfig{});
    ctx.facility_config = deep_link_config();
    ctx.args = own_args;
  });
}

TEST(DeepLink, ActsOnlyOnOneArgumentOfAConfiguredScheme) {
  struct Case {
    std::vector<std::string> args;
    std::optional<std::string> link;
  };
  // A link is taken only when exactly one argument follows the first. Its scheme must match
  // case-insensitively and is lowered, surrounding whitespace is trimmed, and it must parse as a
  // URL.
  const Case cases[] = {
      {{"larkvault", "larkvault://auth?code=1"}, "larkvault://auth?code=1"},
      {{"larkvault", "LarkVault://auth"}, "larkvault://auth"},  // the scheme in lower case
      {{"larkvault", "  larkvault:x\t "}, "larkvault:x"},
      {{"larkvault"}, std::nullopt},
      {{"larkvault", "larkvault://a", "larkvault://b"}, std::nullopt},
      {{"larkvault", "https://larkvault.com.ar/"}, std::nullopt},
      {{"larkvault", "not a url"}, std::nullopt},
      {{"larkvault", "larkvault://a b/"}, std::nullopt},  // no valid host
      {{"larkvault", "larkvaultx://auth"}, std::nullopt},
      {{}, std::nullopt},
  };
  for (const auto& c : cases) {
    // A fresh app per case, so no case sees the link or the emits of an earlier one.
    auto f = with_deep_links();
    auto& deep = f.app->state<DeepLink>();
    std::vector<Json> heard;
    deep.on_open_url([&](const Json& urls) { heard.push_back(urls); });
    deep.handle_cli_arguments(c.args);
    if (c.link) {
      EXPECT_EQ(heard, std::vector<Json>{Json::array({*c.link})}) << c.args.back();
      EXPECT_EQ(deep.current(), std::vector<std::string>{*c.link});
      EXPECT_EQ(f.shell->emits().back().event, "deep-link://new-url");
    } else {
      EXPECT_TRUE(heard.empty());
      EXPECT_FALSE(deep.current().has_value());
    }
  }
}

TEST(DeepLink, TheProcesssOwnArgumentsAreTakenWhileBuildingBeforeAnyListener) {
  // The link in the process's own arguments is handled during the build, before on_open_url could
  // be set, yet it still becomes current and is emitted once.
  auto f = with_deep_links({"larkvault", "larkvault://auth?x=1"});
  auto& deep = f.app->state<DeepLink>();
  EXPECT_EQ(deep.current(), std::vector<std::string>{"larkvault://auth?x=1"});
  ASSERT_EQ(f.shell->emits().size(), 1u);
  EXPECT_EQ(f.shell->emits()[0].payload, Json::array({"larkvault://auth?x=1"}));
}

// Only registered facilities get a managed-state entry. The updater's entry holds its section of
// the facility config and the current version.
TEST(Facilities, RegisteredFacilitiesAreInTheManagedStateAndOthersAreNot) {
  FakeApp f([](AppBuilder& b, ShellContext& ctx) {
    b.facility(OpenerConfig{});
    b.facility(UpdaterConfig{});
    b.facility(GlobalShortcutConfig{});
    ctx.facility_config = Json{{"updater", {{"pubkey", "k"}}}};
  });
  EXPECT_NE(f.app->try_state<Opener>(), nullptr);
  EXPECT_NE(f.app->try_state<GlobalShortcut>(), nullptr);
  EXPECT_EQ(f.app->try_state<Dialogs>(), nullptr);
  EXPECT_EQ(f.app->try_state<Autostart>(), nullptr);
  EXPECT_EQ(f.app->try_state<DeepLink>(), nullptr);
  const auto& updater = f.app->state<UpdaterRegistration>();
  EXPECT_EQ(updater.config, (Json{{"pubkey", "k"}}));
  EXPECT_EQ(updater.current_version, "1.0.10");
}

TEST(Facilities, TheFakeRecordsOpenerDialogShortcutAndAutostartUse) {
  std::vector<std::string> pressed;
  FakeApp f([&](AppBuilder& b, ShellContext&) {
    b.facility(OpenerConfig{});
    b.facility(DialogConfig{});
    b.facility(AutostartConfig{});
    b.facility(GlobalShortcutConfig{[&](const AppHandle&, const std::string& s, const ShortcutEvent& e) {
      pressed.push_back(s + (e.state == ShortcutState::pressed ? " down" : " up"));
    }});
  });
  // The opener reports the error it was given, yet the URL is still recorded as opened.
  f.shell->set_opener_result(make_error("No such file or directory (os error 2)"));
  EXPECT_EQ(f.app->state<Opener>().open_url("https://a.test/").error().message,
            "No such file or directory (os error 2)");
  EXPECT_EQ(f.shell->opened_urls(), std::vector<std::string>{"https://a.test/"});

  f.shell->set_dialog_answer(true);
  auto answer = f.app->state<Dialogs>().blocking_show({"body", "title", DialogKind::info, "ok", "later"});
  ASSERT_TRUE(answer.ok());
  EXPECT_TRUE(*answer);
  EXPECT_EQ(f.shell->dialogs().at(0).ok_label, "ok");

  auto& shortcuts = f.app->state<GlobalShortcut>();
  // A shortcut marked taken fails with the fake's text and an unparsable accelerator fails. Only
  // the registered shortcut's press and release reach the handler.
  f.shell->set_shortcut_taken("Ctrl+Q", "keys taken");
  EXPECT_EQ(shortcuts.register_shortcut("Ctrl+Q").error().message, "keys taken");
  EXPECT_FALSE(shortcuts.register_shortcut("Ctrl+Nope").ok());
  EXPECT_TRUE(shortcuts.register_shortcut("CmdOrCtrl+Alt+P").ok());
  f.shell->press_shortcut("CmdOrCtrl+Alt+P", ShortcutState::pressed);
  f.shell->press_shortcut("CmdOrCtrl+Alt+P", ShortcutState::released);
  f.shell->press_shortcut("Ctrl+Q", ShortcutState::pressed);  // not registered
  EXPECT_EQ(pressed, (std::vector<std::string>{"CmdOrCtrl+Alt+P down", "CmdOrCtrl+Alt+P up"}));

  auto& autostart = f.app->state<Autostart>();
  EXPECT_TRUE(autostart.enable().ok());
  EXPECT_TRUE(*autostart.is_enabled());
  EXPECT_TRUE(autostart.disable().ok());
  EXPECT_FALSE(*autostart.is_enabled());
}

TEST(ManagedState, OneValuePerTypeReachableFromEveryHandleCopy) {
  struct Counter {
    int n = 0;
  };
  // manage returns true only for the first value of a type. The later attempt after the build is
  // refused, so Counter stays 5.
  FakeApp f([](AppBuilder& b, ShellContext&) { EXPECT_TRUE(b.manage<Counter>(Counter{5})); });
  EXPECT_FALSE(f.app->manage<Counter>(Counter{9}));
  AppHandle copy = *f.app;
  int seen = 0;
  // A copy of the handle, read on another thread, reaches the same value.
  std::thread([&] { seen = copy.state<Counter>().n; }).join();
  EXPECT_EQ(seen, 5);
  EXPECT_EQ(f.app->try_state<std::string>(), nullptr);
}

}  // namespace
}  // namespace lv::desktop
