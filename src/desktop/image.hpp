// An RGBA image (the default window icon, the tray icon).
#pragma once

#include <cstdint>
#include <vector>

namespace lv::desktop {

struct Image {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<std::uint8_t> rgba;  // width * height * 4 bytes, rows top to bottom
  friend bool operator==(const Image&, const Image&) = default;
};

}  // namespace lv::desktop
