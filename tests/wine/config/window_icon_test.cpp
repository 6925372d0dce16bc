// The default window icon's Windows road: metrics, LoadImageW of the icon
// group, colour and mask bitmaps to RGBA, and the failures that give no icon.
#include "config/win/window_icon.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace lv {
namespace {

const std::uint8_t* pixel(const RgbaImage& image, std::uint32_t x, std::uint32_t y) {
  return image.rgba.data() + (static_cast<std::size_t>(y) * image.width + x) * 4;
}

TEST(DefaultWindowIcon, LoadsTheIconGroupAtTheSystemSize) {
  auto icon = load_default_window_icon();
  ASSERT_TRUE(icon.has_value());
  const int cx = GetSystemMetrics(SM_CXICON), cy = GetSystemMetrics(SM_CYICON);
  EXPECT_EQ(icon->width, icon_size_from_metrics(cx, cy).width);
  EXPECT_EQ(icon->height, icon_size_from_metrics(cx, cy).height);
  ASSERT_EQ(icon->rgba.size(), std::size_t{icon->width} * icon->height * 4);
  // The drawing: transparent rounded corners, a light keyhole in the centre.
  EXPECT_EQ(pixel(*icon, 0, 0)[3], 0);
  EXPECT_EQ(pixel(*icon, icon->width - 1, icon->height - 1)[3], 0);
  const auto* keyhole = pixel(*icon, icon->width / 2, icon->height / 2 - icon->height / 16);
  EXPECT_EQ(keyhole[3], 255);
  EXPECT_GT(keyhole[0], 200);
  EXPECT_GT(keyhole[2], 200);
}

TEST(DefaultWindowIcon, LoadsAtTheSizeAskedAndNotAMissingGroup) {
  HMODULE self = GetModuleHandleW(nullptr);
  for (IconSize size : {IconSize{32, 48}, IconSize{16, 16}, IconSize{48, 48}, IconSize{256, 256}}) {
    auto icon = load_icon_resource(self, APP_ICON_RESOURCE_ID, size);
    ASSERT_TRUE(icon.has_value()) << size.width << "x" << size.height;
    EXPECT_EQ(icon->width, size.width);
    EXPECT_EQ(icon->height, size.height);
  }
  EXPECT_FALSE(load_icon_resource(self, 4242, {32, 32}).has_value());
}

struct Bitmaps {
  HBITMAP colour = nullptr, mask = nullptr;
  ~Bitmaps() {
    if (colour) DeleteObject(colour);
    if (mask) DeleteObject(mask);
  }
};

HICON make_icon(const Bitmaps& bitmaps) {
  ICONINFO info{TRUE, 0, 0, bitmaps.mask, bitmaps.colour};
  return CreateIconIndirect(&info);
}

TEST(DefaultWindowIcon, MonochromeIconsGiveNoImage) {
  // A monochrome icon: no colour bitmap, a mask twice the height (AND, XOR).
  std::vector<std::uint8_t> bits(2 * 32 * 4, 0x0F);
  Bitmaps bitmaps;
  bitmaps.mask = CreateBitmap(32, 64, 1, 1, bits.data());
  HICON icon = make_icon(bitmaps);
  ASSERT_NE(icon, nullptr);
  EXPECT_FALSE(icon_to_rgba(icon).has_value());
  DestroyIcon(icon);
}

TEST(DefaultWindowIcon, WithoutAlphaTheMaskGivesTransparency) {
  // 2 x 2 colour pixels (BGRA, alpha all zero) and a mask whose set bits mark
  // the transparent pixels: top left and bottom right. Mask rows are padded
  // to 16 bits.
  const std::uint32_t colours[4] = {0x00112233, 0x00445566, 0x00778899, 0x00AABBCC};
  const std::uint8_t mask_rows[4] = {0x80, 0x00, 0x40, 0x00};
  Bitmaps bitmaps;
  bitmaps.colour = CreateBitmap(2, 2, 1, 32, colours);
  bitmaps.mask = CreateBitmap(2, 2, 1, 1, mask_rows);
  HICON icon = make_icon(bitmaps);
  ASSERT_NE(icon, nullptr);
  auto image = icon_to_rgba(icon);
  DestroyIcon(icon);
  ASSERT_TRUE(image.has_value());
  EXPECT_EQ(image->rgba, (std::vector<std::uint8_t>{0x11, 0x22, 0x33, 0,    0x44, 0x55, 0x66, 255,
                                                    0x77, 0x88, 0x99, 255,  0xAA, 0xBB, 0xCC, 0}));
}

TEST(DefaultWindowIcon, WithAlphaTheColourBitmapDecides) {
  const std::uint32_t colours[4] = {0x80112233, 0xFF445566, 0x00778899, 0x01AABBCC};
  const std::uint8_t mask_rows[4] = {0xC0, 0x00, 0xC0, 0x00};  // all "transparent": ignored
  Bitmaps bitmaps;
  bitmaps.colour = CreateBitmap(2, 2, 1, 32, colours);
  bitmaps.mask = CreateBitmap(2, 2, 1, 1, mask_rows);
  HICON icon = make_icon(bitmaps);
  ASSERT_NE(icon, nullptr);
  auto image = icon_to_rgba(icon);
  DestroyIcon(icon);
  ASSERT_TRUE(image.has_value());
  EXPECT_EQ(image->rgba, (std::vector<std::uint8_t>{0x11, 0x22, 0x33, 0x80, 0x44, 0x55, 0x66, 0xFF,
                                                    0x77, 0x88, 0x99, 0x00, 0xAA, 0xBB, 0xCC, 0x01}));
}

}  // namespace
}  // namespace lv
