/*
 * Converts a Windows icon into tightly packed RGBA. load_default_window_icon asks for the
 * executable's icon at the system icon size, load_icon_resource loads it, and icon_to_rgba reads
 * its colour bitmap, and its mask when the colour carries no alpha, through GetDIBits. Small guard
 * structs release the bitmaps, the icon and the screen DC when they go out of scope.
 */
#include "config/win/window_icon.hpp"

#include <algorithm>

namespace lv {

namespace {

struct BitmapGuard {
  HBITMAP bitmap;
  ~BitmapGuard() {
    if (bitmap) DeleteObject(bitmap);
  }
};

struct IconGuard {
  HICON icon;
  ~IconGuard() {
    if (icon) DestroyIcon(icon);
  }
};

struct ScreenDc {
  HDC dc = GetDC(nullptr);
  ~ScreenDc() {
    if (dc) ReleaseDC(nullptr, dc);
  }
};

// The bitmap's pixels as 32-bit BGRA rows, top to bottom.
std::optional<std::vector<std::uint8_t>> read_pixels(HDC dc, HBITMAP bitmap, LONG width, LONG height) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;  // top-down
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
  int rows = GetDIBits(dc, bitmap, 0, static_cast<UINT>(height), pixels.data(), &info, DIB_RGB_COLORS);
  // GetDIBits returns the rows copied; anything short of the full height (0 on failure) gives
  // none.
  if (rows != height) return std::nullopt;
  return pixels;
}

}  // namespace

std::optional<RgbaImage> icon_to_rgba(HICON icon) {
  ICONINFO info{};
  if (!GetIconInfo(icon, &info)) return std::nullopt;
  // GetIconInfo hands out bitmaps the caller must delete; the guards are made before the
  // monochrome return, so the mask is freed then too.
  BitmapGuard colour{info.hbmColor};
  BitmapGuard mask{info.hbmMask};
  if (!info.hbmColor) return std::nullopt;  // monochrome

  BITMAP bitmap{};
  if (!GetObjectW(info.hbmColor, sizeof bitmap, &bitmap) || bitmap.bmWidth <= 0 || bitmap.bmHeight <= 0) {
    return std::nullopt;
  }
  ScreenDc screen;
  if (!screen.dc) return std::nullopt;
  auto pixels = read_pixels(screen.dc, info.hbmColor, bitmap.bmWidth, bitmap.bmHeight);
  if (!pixels) return std::nullopt;

  bool has_alpha = false;
  // One non-zero alpha byte anywhere means the alpha channel is used as is; an all-zero channel
  // means transparency comes from the mask.
  for (std::size_t i = 3; i < pixels->size() && !has_alpha; i += 4) has_alpha = (*pixels)[i] != 0;
  std::optional<std::vector<std::uint8_t>> mask_pixels;
  if (!has_alpha) {
    // A set mask bit (white) is a transparent pixel.
    if (!info.hbmMask) return std::nullopt;
    // The mask is read at 32 bits too, so a set bit becomes a white pixel whose first byte is
    // non-zero.
    mask_pixels = read_pixels(screen.dc, info.hbmMask, bitmap.bmWidth, bitmap.bmHeight);
    if (!mask_pixels) return std::nullopt;
  }

  RgbaImage image;
  image.width = static_cast<std::uint32_t>(bitmap.bmWidth);
  image.height = static_cast<std::uint32_t>(bitmap.bmHeight);
  image.rgba.resize(pixels->size());
  for (std::size_t i = 0; i < pixels->size(); i += 4) {
    image.rgba[i] = (*pixels)[i + 2];
    image.rgba[i + 1] = (*pixels)[i + 1];
    image.rgba[i + 2] = (*pixels)[i];
    // Swaps BGRA to RGBA; without alpha, a mask byte of 0xFF gives alpha 0 and 0x00 gives 255.
    image.rgba[i + 3] = has_alpha ? (*pixels)[i + 3] : ((*mask_pixels)[i] ? 0 : 255);
  }
  return image;
}

std::optional<RgbaImage> load_icon_resource(HMODULE module, int resource_id, IconSize size) {
  HANDLE loaded = LoadImageW(module, MAKEINTRESOURCEW(resource_id), IMAGE_ICON, static_cast<int>(size.width),
                             static_cast<int>(size.height), LR_DEFAULTCOLOR);
  if (!loaded) return std::nullopt;
  // The guard destroys the loaded icon after conversion, as icon_to_rgba leaves it alone.
  IconGuard icon{static_cast<HICON>(loaded)};
  return icon_to_rgba(icon.icon);
}

std::optional<RgbaImage> load_default_window_icon() {
  IconSize size = icon_size_from_metrics(GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CYICON));
  // A null name gives the running executable's module, whose resources are searched.
  HMODULE self = GetModuleHandleW(nullptr);
  if (!self) return std::nullopt;
  return load_icon_resource(self, APP_ICON_RESOURCE_ID, size);
}

}  // namespace lv
