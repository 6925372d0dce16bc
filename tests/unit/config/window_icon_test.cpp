/*
 * Tests the window icon code. icon_size_from_metrics picks a size from two system metrics, and
 * decode_icon_file turns the bytes of the file at LV_ICON_FILE into an RGBA image of the requested
 * size. It gives no image for damaged or empty input. load_default_window_icon must equal the 32
 * by 32 decode.
 */
#include "config/window_icon.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "config/linux/window_icon.hpp"

namespace lv {
namespace {

TEST(WindowIcon, EachMetricFallsBackTo32OnItsOwn) {
  struct Case {
    int cx, cy;
    IconSize size;
  };
  // Each non-positive metric becomes 32 independently; for example, 0 and 48 give 32 by 48.
  for (const auto& c : std::vector<Case>{
           {0, 48, {32, 48}}, {48, 0, {48, 32}}, {-1, -5, {32, 32}}, {16, 24, {16, 24}}, {0, 0, {32, 32}}}) {
    EXPECT_EQ(icon_size_from_metrics(c.cx, c.cy), c.size) << c.cx << "x" << c.cy;
  }
}

std::vector<std::uint8_t> icon_file() {
  std::ifstream in(LV_ICON_FILE, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

const std::uint8_t* pixel(const RgbaImage& image, std::uint32_t x, std::uint32_t y) {
  // Row-major offset: in a 32-wide image, pixel (3, 2) starts at (2*32+3)*4 = 268.
  return image.rgba.data() + (static_cast<std::size_t>(y) * image.width + x) * 4;
}

// The drawing: a rounded square (transparent corners) with a light keyhole
// in its centre.
// Scaling blurs the corners a little.
void expect_drawing(const RgbaImage& image) {
  EXPECT_LT(pixel(image, 0, 0)[3], 16);
  EXPECT_LT(pixel(image, image.width - 1, image.height - 1)[3], 16);
  // The point a sixteenth of the height above the centre must be opaque and light at every tested
  // size.
  const auto* centre = pixel(image, image.width / 2, image.height / 2 - image.height / 16);
  EXPECT_EQ(centre[3], 255);
  EXPECT_GT(centre[0], 200);
  EXPECT_GT(centre[1], 200);
  EXPECT_GT(centre[2], 200);
}

TEST(WindowIcon, DecodesTheIconSetAtTheAskedSize) {
  auto file = icon_file();
  // The sizes include a non-square one and one as large as 512, so the decoder must produce any
  // requested size.
  for (IconSize size : {IconSize{32, 32}, IconSize{48, 48}, IconSize{20, 20}, IconSize{32, 48}, IconSize{512, 512}}) {
    auto image = decode_icon_file(file, size);
    ASSERT_TRUE(image.has_value()) << size.width << "x" << size.height;
    EXPECT_EQ(image->width, size.width);
    EXPECT_EQ(image->height, size.height);
    ASSERT_EQ(image->rgba.size(), std::size_t{size.width} * size.height * 4);
    SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height));
    expect_drawing(*image);
  }
  auto built_in = load_default_window_icon();
  ASSERT_TRUE(built_in.has_value());
  EXPECT_EQ(built_in->rgba, decode_icon_file(file, {32, 32})->rgba);
}

TEST(WindowIcon, DamagedFilesGiveNoIcon) {
  auto file = icon_file();
  auto truncated = file;
  truncated.resize(6 + 16 * 6 + 100);  // the directory survives, the images do not
  auto corrupt = file;
  const std::size_t first_image = corrupt[18] | (corrupt[19] << 8);  // the 16 px entry's offset
  corrupt[first_image + 20] ^= 0xFF;  // inside its PNG header chunk (checksummed)
  // Empty input and six zero bytes give no icon.
  EXPECT_FALSE(decode_icon_file({}, {32, 32}).has_value());
  EXPECT_FALSE(decode_icon_file(std::vector<std::uint8_t>(6, 0), {32, 32}).has_value());
  EXPECT_FALSE(decode_icon_file(truncated, {16, 16}).has_value());
  EXPECT_FALSE(decode_icon_file(corrupt, {16, 16}).has_value());
  // A zero width gives no icon even from an intact file.
  EXPECT_FALSE(decode_icon_file(file, {0, 32}).has_value());
}

}  // namespace
}  // namespace lv
