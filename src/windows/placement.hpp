// Where the quick window goes on a monitor: centred horizontally, its top edge
// a quarter of the monitor's height down. Pure arithmetic, in logical units.
#pragma once

#include <cstdint>
#include <optional>

namespace lv::windows {

struct LogicalPoint {
  double x = 0;
  double y = 0;
  friend bool operator==(const LogicalPoint&, const LogicalPoint&) = default;
};

// The quick window's width, used as a fixed number in the placement.
inline constexpr double kQuickWindowWidth = 640;

// Monitor position and size in physical pixels, `scale` in physical pixels per
// logical unit. Values are not clamped to the monitor (a monitor narrower than
// the window puts it left of the monitor's edge). A scale that is not a
// positive finite number gives no position: the window then stays where it is.
std::optional<LogicalPoint> quick_window_position(std::int32_t x, std::int32_t y, std::uint32_t width,
                                                  std::uint32_t height, double scale);

}  // namespace lv::windows
