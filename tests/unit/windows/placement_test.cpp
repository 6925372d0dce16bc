#include "windows/placement.hpp"

#include <gtest/gtest.h>

#include <limits>

namespace lv::windows {
namespace {

TEST(QuickWindowPlacement, CentredAQuarterDownInLogicalUnits) {
  const struct {
    std::int32_t x, y;
    std::uint32_t width, height;
    double scale;
    LogicalPoint expected;
  } cases[] = {
      {0, 0, 1920, 1080, 1.0, {640, 270}},
      {0, 0, 2880, 1620, 1.5, {640, 270}},
      {1920, 0, 2560, 1440, 1.25, {2240, 288}},
      {-1280, -200, 1280, 1024, 1.0, {-1280 + 320, -200 + 256}},  // a monitor left of and above the primary
      {0, 0, 1365, 768, 1.0, {362.5, 192}},                        // fractions are kept, not rounded
      {0, 0, 800, 600, 2.0, {-120, 75}},                           // narrower than the window: left of the edge
  };
  for (const auto& c : cases) {
    const auto position = quick_window_position(c.x, c.y, c.width, c.height, c.scale);
    ASSERT_TRUE(position.has_value());
    EXPECT_DOUBLE_EQ(position->x, c.expected.x) << c.x << "," << c.y << " " << c.width << "x" << c.height;
    EXPECT_DOUBLE_EQ(position->y, c.expected.y) << c.x << "," << c.y << " " << c.width << "x" << c.height;
  }
}

TEST(QuickWindowPlacement, UnusableScaleGivesNoPosition) {
  for (double scale : {0.0, -1.0, std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN()}) {
    EXPECT_FALSE(quick_window_position(0, 0, 1920, 1080, scale).has_value()) << scale;
  }
}

}  // namespace
}  // namespace lv::windows
