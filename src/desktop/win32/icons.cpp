/*
 * Makes window and tray icons: the executable's icon resource at the requested size, or else an
 * icon built from an RGBA image by copying it into a 32-bit DIB section with an alpha channel.
 */
#include "desktop/win32/icons.hpp"

#include <cstring>

namespace lv::desktop::win32 {
namespace {

constexpr int kAppIconGroup = 32512;

HICON icon_of_image(const Image& image) {
  // The pixels must fill the image exactly: a 16 by 16 image needs 1024 bytes, or no icon is made.
  if (image.width == 0 || image.height == 0 || image.rgba.size() != std::size_t(image.width) * image.height * 4)
    return nullptr;
  BITMAPV5HEADER header{};
  header.bV5Size = sizeof header;
  header.bV5Width = static_cast<LONG>(image.width);
  header.bV5Height = -static_cast<LONG>(image.height);  // top-down rows
  header.bV5Planes = 1;
  header.bV5BitCount = 32;
  header.bV5Compression = BI_BITFIELDS;
  header.bV5RedMask = 0x00FF0000;
  header.bV5GreenMask = 0x0000FF00;
  header.bV5BlueMask = 0x000000FF;
  header.bV5AlphaMask = 0xFF000000;
  void* bits = nullptr;
  HDC screen = GetDC(nullptr);
  HBITMAP color = CreateDIBSection(screen, reinterpret_cast<BITMAPINFO*>(&header), DIB_RGB_COLORS, &bits, nullptr, 0);
  // The screen device context is needed only while the section is created.
  ReleaseDC(nullptr, screen);
  if (!color) return nullptr;
  auto* out = static_cast<std::uint8_t*>(bits);
  // The masks put blue in the lowest byte, so each pixel is written B, G, R, A, swapping red and
  // blue.
  for (std::size_t i = 0; i + 3 < image.rgba.size(); i += 4) {
    out[i] = image.rgba[i + 2];
    out[i + 1] = image.rgba[i + 1];
    out[i + 2] = image.rgba[i];
    out[i + 3] = image.rgba[i + 3];
  }
  // With an alpha channel in the colour bitmap the mask only has to exist.
  HBITMAP mask = CreateBitmap(static_cast<int>(image.width), static_cast<int>(image.height), 1, 1, nullptr);
  ICONINFO info{};
  info.fIcon = TRUE;
  info.hbmColor = color;
  info.hbmMask = mask;
  HICON icon = mask ? CreateIconIndirect(&info) : nullptr;
  // CreateIconIndirect copies the bitmaps, so both are deleted whether or not the icon was made.
  DeleteObject(color);
  if (mask) DeleteObject(mask);
  return icon;
}

}  // namespace

HICON load_app_icon(int size, const std::optional<Image>& fallback) {
  auto* icon = static_cast<HICON>(LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(kAppIconGroup), IMAGE_ICON,
                                             size, size, LR_DEFAULTCOLOR));
  if (icon) return icon;
  return fallback ? icon_of_image(*fallback) : nullptr;
}

}  // namespace lv::desktop::win32
