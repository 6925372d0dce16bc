// An executable without icon group 32512: no default window icon, and the
// context is still made.
#include <gtest/gtest.h>

#include "config/context.hpp"

namespace lv {
namespace {

TEST(DefaultWindowIcon, NoIconGroupGivesNoIcon) {
  EXPECT_FALSE(load_default_window_icon().has_value());
  auto context = build_app_context(BUILT_IN_PAGES);
  ASSERT_TRUE(context.ok());
  EXPECT_FALSE(context->default_window_icon.has_value());
}

}  // namespace
}  // namespace lv
