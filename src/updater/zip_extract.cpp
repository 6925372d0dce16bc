#include "updater/zip_extract.hpp"

#include <zlib.h>

#include <cerrno>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace lv::updater {
namespace {

constexpr std::uint32_t kEndOfCentralDirectory = 0x06054b50;
constexpr std::uint32_t kCentralHeader = 0x02014b50;
constexpr std::uint32_t kLocalHeader = 0x04034b50;

std::uint16_t u16(std::span<const std::uint8_t> b, std::size_t at) {
  return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8));
}
std::uint32_t u32(std::span<const std::uint8_t> b, std::size_t at) {
  return std::uint32_t{b[at]} | (std::uint32_t{b[at + 1]} << 8) | (std::uint32_t{b[at + 2]} << 16) |
         (std::uint32_t{b[at + 3]} << 24);
}

Error corrupt(std::string_view why) { return make_error("invalid zip archive: " + std::string(why)); }

Error system_error_text(int code) { return make_error(std::system_category().message(code)); }

struct Entry {
  std::string name;
  std::uint16_t flags;
  std::uint16_t method;
  std::uint32_t crc;
  std::uint32_t compressed_size;
  std::uint32_t size;
  std::uint32_t local_offset;
};

// A relative path of plain components: no root, no drive, no "." or "..".
std::optional<std::filesystem::path> safe_relative_path(std::string_view name) {
  std::filesystem::path out;
  std::size_t start = 0;
  bool any = false;
  while (start <= name.size()) {
    auto end = name.find_first_of("/\\", start);
    if (end == std::string_view::npos) end = name.size();
    const auto part = name.substr(start, end - start);
    if (part == "." || part == ".." || part.find(':') != std::string_view::npos ||
        part.find('\0') != std::string_view::npos) {
      return std::nullopt;
    }
    if (part.empty()) {
      if (start == 0 && !name.empty()) return std::nullopt;  // a root: "/x" or "\x"
    } else {
      out /= std::filesystem::path(std::string(part));
      any = true;
    }
    start = end + 1;
  }
  if (!any) return std::nullopt;
  return out;
}

Result<std::vector<Entry>> read_central_directory(std::span<const std::uint8_t> zip) {
  if (zip.size() < 22) return corrupt("too short");
  // The end record sits in the last 22 bytes plus up to 65535 bytes of comment.
  std::size_t end = zip.size() - 22;
  const std::size_t lowest = zip.size() > 22 + 65535 ? zip.size() - 22 - 65535 : 0;
  while (u32(zip, end) != kEndOfCentralDirectory) {
    if (end == lowest) return corrupt("no end of central directory");
    --end;
  }
  const std::uint16_t count = u16(zip, end + 10);
  const std::uint32_t dir_size = u32(zip, end + 12);
  const std::uint32_t dir_offset = u32(zip, end + 16);
  if (count == 0xFFFF || dir_offset == 0xFFFFFFFF) return corrupt("zip64 archives are not supported");
  if (std::size_t{dir_offset} + dir_size > end) return corrupt("central directory out of bounds");

  std::vector<Entry> entries;
  std::size_t at = dir_offset;
  for (std::uint16_t i = 0; i < count; ++i) {
    if (at + 46 > end || u32(zip, at) != kCentralHeader) return corrupt("bad central directory entry");
    Entry e;
    e.flags = u16(zip, at + 8);
    e.method = u16(zip, at + 10);
    e.crc = u32(zip, at + 16);
    e.compressed_size = u32(zip, at + 20);
    e.size = u32(zip, at + 24);
    const std::uint16_t name_len = u16(zip, at + 28);
    const std::uint16_t extra_len = u16(zip, at + 30);
    const std::uint16_t comment_len = u16(zip, at + 32);
    e.local_offset = u32(zip, at + 42);
    if (at + 46 + name_len > end) return corrupt("bad central directory entry");
    e.name.assign(reinterpret_cast<const char*>(zip.data() + at + 46), name_len);
    if (e.compressed_size == 0xFFFFFFFF || e.size == 0xFFFFFFFF || e.local_offset == 0xFFFFFFFF) {
      return corrupt("zip64 archives are not supported");
    }
    entries.push_back(std::move(e));
    at += 46 + std::size_t{name_len} + extra_len + comment_len;
  }
  return entries;
}

Result<std::span<const std::uint8_t>> entry_data(std::span<const std::uint8_t> zip, const Entry& e) {
  const std::size_t at = e.local_offset;
  if (at + 30 > zip.size() || u32(zip, at) != kLocalHeader) return corrupt("bad local header");
  const std::size_t data = at + 30 + u16(zip, at + 26) + u16(zip, at + 28);
  if (data > zip.size() || zip.size() - data < e.compressed_size) return corrupt("entry data out of bounds");
  return zip.subspan(data, e.compressed_size);
}

// Writes the entry's uncompressed bytes to `out`, checking size and CRC.
Status write_entry(std::span<const std::uint8_t> data, const Entry& e, std::ofstream& out) {
  std::uint32_t crc = static_cast<std::uint32_t>(crc32(0, nullptr, 0));
  std::uint64_t written = 0;
  auto emit = [&](const std::uint8_t* bytes, std::size_t n) -> Status {
    written += n;
    if (written > e.size) return corrupt("entry larger than announced");
    crc = static_cast<std::uint32_t>(crc32(crc, bytes, static_cast<uInt>(n)));
    out.write(reinterpret_cast<const char*>(bytes), static_cast<std::streamsize>(n));
    if (!out) return system_error_text(errno != 0 ? errno : EIO);
    return {};
  };

  if (e.method == 0) {
    if (auto s = emit(data.data(), data.size()); !s) return s;
  } else if (e.method == 8) {
    z_stream z{};
    if (inflateInit2(&z, -MAX_WBITS) != Z_OK) return corrupt("cannot start inflating");
    std::vector<std::uint8_t> buffer(64 * 1024);
    std::size_t offset = 0;
    int rc = Z_OK;
    Status status;
    while (rc != Z_STREAM_END) {
      const std::size_t chunk = std::min<std::size_t>(data.size() - offset, 1u << 30);
      z.next_in = const_cast<Bytef*>(data.data() + offset);
      z.avail_in = static_cast<uInt>(chunk);
      z.next_out = buffer.data();
      z.avail_out = static_cast<uInt>(buffer.size());
      rc = inflate(&z, Z_NO_FLUSH);
      offset += chunk - z.avail_in;
      if (rc != Z_OK && rc != Z_STREAM_END) {
        status = corrupt("bad deflate data");
        break;
      }
      const std::size_t produced = buffer.size() - z.avail_out;
      if (produced == 0 && rc == Z_OK && offset == data.size()) {
        status = corrupt("truncated deflate data");
        break;
      }
      if (auto s = emit(buffer.data(), produced); !s) {
        status = s;
        break;
      }
    }
    inflateEnd(&z);
    if (!status) return status;
  } else {
    return corrupt("unsupported compression method");
  }
  if (written != e.size) return corrupt("entry shorter than announced");
  if (crc != e.crc) return corrupt("CRC mismatch");
  return {};
}

}  // namespace

Result<ExtractedInstaller> extract_installer_from_zip(std::span<const std::uint8_t> archive,
                                                      const std::filesystem::path& directory) {
  auto entries = read_central_directory(archive);
  if (!entries) return entries.error();

  std::optional<ExtractedInstaller> installer;
  for (const auto& e : *entries) {
    if (e.flags & 1u) return corrupt("encrypted entries are not supported");
    const auto relative = safe_relative_path(e.name);
    if (!relative) return corrupt("entry name leaves the extraction directory: " + e.name);
    const auto target = directory / *relative;
    const bool is_directory = e.name.back() == '/' || e.name.back() == '\\';

    std::error_code ec;
    std::filesystem::create_directories(is_directory ? target : target.parent_path(), ec);
    if (ec) return make_error(ec.message());
    if (is_directory) continue;

    auto data = entry_data(archive, e);
    if (!data) return data.error();
    errno = 0;
    std::ofstream out(target, std::ios::binary | std::ios::trunc);
    if (!out) return system_error_text(errno != 0 ? errno : EIO);
    if (auto written = write_entry(*data, e, out); !written) return written.error();
    out.close();
    if (!out) return system_error_text(errno != 0 ? errno : EIO);

    if (!installer) {
      const auto extension = target.extension().string();
      if (extension == ".exe") installer = ExtractedInstaller{target, InstallerKind::executable};
      if (extension == ".msi") installer = ExtractedInstaller{target, InstallerKind::msi_package};
    }
  }
  if (!installer) return make_error("binary for the current target not found in the archive");
  return *installer;
}

}  // namespace lv::updater
