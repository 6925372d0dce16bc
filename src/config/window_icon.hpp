// The default window icon: the application's icon as an RGBA image at the
// size the platform asks for. The tray shows it.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace lv {

// 8 bits per channel, 4 bytes per pixel (straight alpha), rows top to bottom.
struct RgbaImage {
  std::vector<std::uint8_t> rgba;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

struct IconSize {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  friend bool operator==(const IconSize&, const IconSize&) = default;
};

// The size asked of the icon from the system's icon metrics: each one, or 32
// when it is 0 or negative.
IconSize icon_size_from_metrics(int width_metric, int height_metric);

// On Windows the executable's icon group 32512 at the system's icon size; on
// Linux the same icon set, built into the program, at 32 x 32 (X11 has no
// icon-size metric; 32 is what Windows reports by default). None on any
// failure, which is not reported.
std::optional<RgbaImage> load_default_window_icon();

}  // namespace lv
