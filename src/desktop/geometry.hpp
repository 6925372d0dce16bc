// Positions, sizes and monitors. Logical units are physical pixels divided
// by the monitor's scale factor.
#pragma once

#include <cstdint>

namespace lv::desktop {

struct LogicalSize {
  double width = 0;
  double height = 0;
  friend bool operator==(const LogicalSize&, const LogicalSize&) = default;
};

struct LogicalPosition {
  double x = 0;
  double y = 0;
  friend bool operator==(const LogicalPosition&, const LogicalPosition&) = default;
};

struct PhysicalPosition {
  std::int32_t x = 0;
  std::int32_t y = 0;
  friend bool operator==(const PhysicalPosition&, const PhysicalPosition&) = default;
};

struct PhysicalSize {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  friend bool operator==(const PhysicalSize&, const PhysicalSize&) = default;
};

// A point on the virtual screen in physical pixels (the cursor's position).
struct PhysicalPoint {
  double x = 0;
  double y = 0;
  friend bool operator==(const PhysicalPoint&, const PhysicalPoint&) = default;
};

struct PhysicalRect {
  PhysicalPosition position;
  PhysicalSize size;
  friend bool operator==(const PhysicalRect&, const PhysicalRect&) = default;
};

struct Monitor {
  PhysicalPosition position;  // top-left corner on the virtual screen
  PhysicalSize size;
  PhysicalRect work_area;
  double scale_factor = 1.0;  // physical pixels per logical unit, always > 0
  friend bool operator==(const Monitor&, const Monitor&) = default;
};

}  // namespace lv::desktop
