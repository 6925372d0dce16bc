/*
 * Computes the quick window's logical top-left corner from a monitor's physical rectangle.
 */
#include "windows/placement.hpp"

#include <cmath>

namespace lv::windows {

std::optional<LogicalPoint> quick_window_position(std::int32_t x, std::int32_t y, std::uint32_t width,
                                                  std::uint32_t height, double scale) {
  if (!std::isfinite(scale) || scale <= 0) return std::nullopt;
  const double mx = x, my = y, mw = width, mh = height;
  // Example: x 0, y 0, width 3840, height 2160, scale 2 gives x = (1920 - 640) / 2 = 640 and y =
  // 1080 / 4 = 270.
  return LogicalPoint{mx / scale + (mw / scale - kQuickWindowWidth) * 0.5, my / scale + (mh / scale) * 0.25};
}

}  // namespace lv::windows
