/*
 * Reads a Windows icon file held in memory, picks one image from its directory by edge length,
 * decodes it through GdkPixbuf and returns it as tightly packed RGBA at the requested size.
 * read_entries turns the 6-byte header and 16-byte directory records into edge and byte-span
 * pairs, decode_png feeds one entry to a PNG loader, and decode_icon_file chooses the entry, adds
 * alpha, scales and copies rows. Each GdkPixbuf object is held in a unique_ptr that drops one
 * reference, so early returns release it.
 */
#include "config/linux/window_icon.hpp"

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <algorithm>
#include <cstring>
#include <memory>

#include "config/icon_file.inc"

namespace lv {

namespace {

struct Entry {
  std::uint32_t edge;  // the entry's width (square icons)
  std::span<const std::uint8_t> data;
};

// Little-endian: bytes 10 00 read with length 2 give 16. The caller checks the bounds before
// reading.
std::uint32_t read_le(std::span<const std::uint8_t> bytes, std::size_t at, std::size_t length) {
  std::uint32_t value = 0;
  for (std::size_t i = 0; i < length; ++i) value |= static_cast<std::uint32_t>(bytes[at + i]) << (8 * i);
  return value;
}

std::vector<Entry> read_entries(std::span<const std::uint8_t> ico) {
  std::vector<Entry> entries;
  // The header must hold 0 and then type 1 (icon); a cursor file (type 2) or fewer than 6 bytes
  // gives no entries.
  if (ico.size() < 6 || read_le(ico, 0, 2) != 0 || read_le(ico, 2, 2) != 1) return entries;
  std::size_t count = read_le(ico, 4, 2);
  // Every directory record must fit or the whole file is rejected: 3 entries need at least 6 + 48
  // = 54 bytes.
  if (ico.size() < 6 + 16 * count) return entries;
  for (std::size_t i = 0; i < count; ++i) {
    std::size_t at = 6 + 16 * i;
    // A stored width of 0 means 256 pixels; the height byte is never read.
    std::uint32_t edge = ico[at] == 0 ? 256 : ico[at];
    std::size_t length = read_le(ico, at + 8, 4), offset = read_le(ico, at + 12, 4);
    // An entry whose data runs past the file is skipped; writing length > size - offset keeps the
    // test from overflowing.
    if (offset > ico.size() || length > ico.size() - offset) continue;
    entries.push_back({edge, ico.subspan(offset, length)});
  }
  return entries;
}

template <class T>
struct GUnref {
  void operator()(T* object) const { g_object_unref(object); }
};
using Pixbuf = std::unique_ptr<GdkPixbuf, GUnref<GdkPixbuf>>;

Pixbuf decode_png(std::span<const std::uint8_t> data) {
  static constexpr std::uint8_t signature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  // Only PNG-compressed entries decode; a bitmap entry fails the signature test and gives null.
  if (data.size() < sizeof signature || std::memcmp(data.data(), signature, sizeof signature) != 0) return nullptr;
  GdkPixbufLoader* loader = gdk_pixbuf_loader_new_with_type("png", nullptr);
  if (!loader) return nullptr;
  std::unique_ptr<GdkPixbufLoader, GUnref<GdkPixbufLoader>> owner(loader);
  bool ok = gdk_pixbuf_loader_write(loader, data.data(), data.size(), nullptr);
  // close comes first in the expression, so the loader is closed even after a failed write; both
  // calls must succeed.
  ok = gdk_pixbuf_loader_close(loader, nullptr) && ok;
  GdkPixbuf* pixbuf = ok ? gdk_pixbuf_loader_get_pixbuf(loader) : nullptr;
  // The loader owns the pixbuf it returns; the extra reference keeps it alive after `owner` drops
  // the loader.
  return Pixbuf(pixbuf ? GDK_PIXBUF(g_object_ref(pixbuf)) : nullptr);
}

}  // namespace

std::optional<RgbaImage> decode_icon_file(std::span<const std::uint8_t> ico, IconSize size) {
  auto entries = read_entries(ico);
  if (entries.empty() || size.width == 0 || size.height == 0) return std::nullopt;
  const std::uint32_t wanted = std::max(size.width, size.height);
  std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.edge < b.edge; });
  // The smallest entry at least as large as the wanted edge wins, else the largest: with entries
  // 16, 48 and 256, a 32 x 32 request takes 48 and scales it down, a 300 x 300 request takes 256
  // and scales it up. Only that one entry is tried.
  auto fit = std::find_if(entries.begin(), entries.end(), [&](const Entry& e) { return e.edge >= wanted; });
  const Entry& entry = fit != entries.end() ? *fit : entries.back();

  Pixbuf decoded = decode_png(entry.data);
  if (!decoded) return std::nullopt;
  // Both branches yield an owned reference with an alpha channel; add_alpha makes a new pixbuf and
  // leaves the decoded one to `decoded`.
  Pixbuf rgba(gdk_pixbuf_get_has_alpha(decoded.get()) ? GDK_PIXBUF(g_object_ref(decoded.get()))
                                                       : gdk_pixbuf_add_alpha(decoded.get(), false, 0, 0, 0));
  if (!rgba) return std::nullopt;
  if (static_cast<std::uint32_t>(gdk_pixbuf_get_width(rgba.get())) != size.width ||
      static_cast<std::uint32_t>(gdk_pixbuf_get_height(rgba.get())) != size.height) {
    // scale_simple reads the old pixbuf before reset releases it.
    rgba.reset(gdk_pixbuf_scale_simple(rgba.get(), static_cast<int>(size.width), static_cast<int>(size.height),
                                       GDK_INTERP_HYPER));
    if (!rgba) return std::nullopt;
  }
  // The row copy below assumes 8-bit RGBA; any other layout gives none.
  if (gdk_pixbuf_get_bits_per_sample(rgba.get()) != 8 || gdk_pixbuf_get_n_channels(rgba.get()) != 4) {
    return std::nullopt;
  }

  RgbaImage image;
  image.width = size.width;
  image.height = size.height;
  image.rgba.resize(static_cast<std::size_t>(size.width) * size.height * 4);
  const auto* pixels = gdk_pixbuf_read_pixels(rgba.get());
  const std::size_t stride = static_cast<std::size_t>(gdk_pixbuf_get_rowstride(rgba.get()));
  const std::size_t row = static_cast<std::size_t>(size.width) * 4;
  // Rows are copied one at a time because the rowstride may be padded past width * 4; the image
  // keeps no padding.
  for (std::size_t y = 0; y < size.height; ++y) std::memcpy(image.rgba.data() + y * row, pixels + y * stride, row);
  return image;
}

std::optional<RgbaImage> load_default_window_icon() {
  std::span<const std::uint8_t> ico(reinterpret_cast<const std::uint8_t*>(embedded::ICON_ICO),
                                    sizeof embedded::ICON_ICO - 1);
  // Metrics of 0 fall back to 32, so this asks for 32 x 32.
  return decode_icon_file(ico, icon_size_from_metrics(0, 0));
}

}  // namespace lv
