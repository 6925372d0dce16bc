/*
 * Builds the program's application builder and checks that it carries eight facilities in the
 * variant's own order, with the program's settings for single instance, saved window state and the
 * global shortcut, plus the OAuth state, a page command handler and a setup hook.
 */
#include <gtest/gtest.h>

#include "app/run.hpp"
#include "oauth/oauth_state.hpp"

namespace lv::app {
namespace {

TEST(AppBuilder, FacilitiesInTheirOrderWithTheProgramsSettings) {
  auto builder = app_builder();
  const auto& facilities = builder.facilities();
  ASSERT_EQ(facilities.size(), 8u);
  // `index()` equal to `i` means facility `i` is the variant's `i`-th alternative, so each kind
  // appears exactly once and in declaration order; registering them in any other order fails here.
  for (std::size_t i = 0; i < facilities.size(); ++i) EXPECT_EQ(facilities[i].index(), i) << i;
  EXPECT_TRUE(std::get<desktop::SingleInstanceConfig>(facilities[0]).callback);
  const auto& window_state = std::get<desktop::WindowStateConfig>(facilities[2]);
  // Only "quick" is kept out of the saved window state; its flags must be exactly `state_all`.
  EXPECT_EQ(window_state.denylist, std::vector<std::string>{"quick"});
  EXPECT_EQ(window_state.flags, unsigned{desktop::state_all});
  EXPECT_EQ(window_state.filename, ".window-state.json");
  EXPECT_TRUE(std::get<desktop::GlobalShortcutConfig>(facilities[7]).handler);
  EXPECT_NE(builder.states()->get<oauth::OAuthState>(), nullptr);
  EXPECT_TRUE(builder.page_command_handler());
  EXPECT_TRUE(builder.setup_hook());
}

}  // namespace
}  // namespace lv::app
