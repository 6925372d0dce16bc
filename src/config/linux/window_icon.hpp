// The Linux road of the default window icon: the Windows icon file built into
// the program, read the way LoadImageW reads an icon group.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "config/window_icon.hpp"

namespace lv {

// Picks the entry of an .ico file (PNG-compressed entries only) that fits
// `size` best (exact, else the smallest larger, else the largest), decodes it
// and scales it to `size`.
std::optional<RgbaImage> decode_icon_file(std::span<const std::uint8_t> ico, IconSize size);

}  // namespace lv
