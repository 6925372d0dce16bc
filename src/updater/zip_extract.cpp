/*
 * Parses a zip archive held in memory and writes its entries below a directory. read_zip_archive
 * finds the end record, walks the central directory and rejects the whole archive before anything
 * is written if any entry is zip64, encrypted, unsafely named or neither stored nor deflated.
 * extract_installer then finds each entry's data through its local header, copies or inflates it
 * into an OutputFile while checking size and CRC, and keeps the first .exe or .msi. ZipArchive
 * only views the input bytes, so they must outlive it.
 */
#include "updater/zip_extract.hpp"

#include <zlib.h>

#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "base/utf8_path.hpp"
#include "updater/output_file.hpp"

namespace lv::updater {
namespace {

// Little-endian signatures of the end record, central directory headers and local headers.
constexpr std::uint32_t kEndOfCentralDirectory = 0x06054b50;
constexpr std::uint32_t kCentralHeader = 0x02014b50;
constexpr std::uint32_t kLocalHeader = 0x04034b50;

// Little-endian readers; every caller checks beforehand that the bytes at `at` exist.
std::uint16_t u16(std::span<const std::uint8_t> b, std::size_t at) {
  return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8));
}
std::uint32_t u32(std::span<const std::uint8_t> b, std::size_t at) {
  return std::uint32_t{b[at]} | (std::uint32_t{b[at + 1]} << 8) | (std::uint32_t{b[at + 2]} << 16) |
         (std::uint32_t{b[at + 3]} << 24);
}

Error corrupt(std::string_view why) { return make_error("invalid zip archive: " + std::string(why)); }


// A relative path of plain components: no root, no drive, no "." or "..".
std::optional<std::filesystem::path> safe_relative_path(std::string_view name) {
  std::filesystem::path out;
  std::size_t start = 0;
  bool any = false;
  // Using <= lets a name ending in a separator yield one last empty part, which is skipped like a
  // doubled separator.
  while (start <= name.size()) {
    auto end = name.find_first_of("/\\", start);
    if (end == std::string_view::npos) end = name.size();
    const auto part = name.substr(start, end - start);
    // A colon in any part rejects drive forms such as "C:x".
    if (part == "." || part == ".." || part.find(':') != std::string_view::npos ||
        part.find('\0') != std::string_view::npos) {
      return std::nullopt;
    }
    if (part.empty()) {
      if (start == 0 && !name.empty()) return std::nullopt;  // a root: "/x" or "\x"
    } else {
      // Names are read as UTF-8, on Windows too.
      out /= path_from_utf8(part);
      any = true;
    }
    start = end + 1;
  }
  // An empty name has no component and is rejected here, so every accepted name is non-empty.
  if (!any) return std::nullopt;
  return out;
}

}  // namespace

Result<ZipArchive> read_zip_archive(std::span<const std::uint8_t> zip) {
  if (zip.size() < 22) return corrupt("too short");
  // The end record sits in the last 22 bytes plus up to 65535 bytes of comment.
  std::size_t end = zip.size() - 22;
  // Example: a 100-byte archive searches offsets 78 down to 0; a 70000-byte one stops at 70000 -
  // 22 - 65535 = 4443.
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

  ZipArchive archive{zip, {}};
  std::size_t at = dir_offset;
  for (std::uint16_t i = 0; i < count; ++i) {
    if (at + 46 > end || u32(zip, at) != kCentralHeader) return corrupt("bad central directory entry");
    ZipEntry e;
    const std::uint16_t flags = u16(zip, at + 8);
    e.method = u16(zip, at + 10);
    e.crc = u32(zip, at + 16);
    e.compressed_size = u32(zip, at + 20);
    e.size = u32(zip, at + 24);
    const std::uint16_t name_len = u16(zip, at + 28);
    const std::uint16_t extra_len = u16(zip, at + 30);
    const std::uint16_t comment_len = u16(zip, at + 32);
    e.local_offset = u32(zip, at + 42);
    // Only the name is bounds-checked; the extra field and comment are skipped by their lengths
    // without being read.
    if (at + 46 + name_len > end) return corrupt("bad central directory entry");
    const std::string name(reinterpret_cast<const char*>(zip.data() + at + 46), name_len);
    if (e.compressed_size == 0xFFFFFFFF || e.size == 0xFFFFFFFF || e.local_offset == 0xFFFFFFFF) {
      return corrupt("zip64 archives are not supported");
    }
    if (flags & 1u) return corrupt("encrypted entries are not supported");
    const auto relative = safe_relative_path(name);
    if (!relative) return corrupt("entry name leaves the extraction directory: " + name);
    e.relative_path = *relative;
    // A trailing separator marks a directory; directories skip the method check since they have no
    // data to extract.
    e.is_directory = name.back() == '/' || name.back() == '\\';
    if (!e.is_directory && e.method != 0 && e.method != 8) return corrupt("unsupported compression method");
    archive.entries.push_back(std::move(e));
    // The next header follows the 46 fixed bytes and the three variable fields, for example 46 + 9
    // + 0 + 0 = 55 bytes on for a 9-byte name.
    at += 46 + std::size_t{name_len} + extra_len + comment_len;
  }
  return archive;
}

namespace {

Result<std::span<const std::uint8_t>> entry_data(std::span<const std::uint8_t> zip, const ZipEntry& e) {
  const std::size_t at = e.local_offset;
  if (at + 30 > zip.size() || u32(zip, at) != kLocalHeader) return corrupt("bad local header");
  // The local header's own name and extra lengths, which can differ from the central ones, decide
  // where the data starts.
  const std::size_t data = at + 30 + u16(zip, at + 26) + u16(zip, at + 28);
  // Written as a subtraction so that a large compressed_size cannot overflow the comparison.
  if (data > zip.size() || zip.size() - data < e.compressed_size) return corrupt("entry data out of bounds");
  return zip.subspan(data, e.compressed_size);
}

// Writes the entry's uncompressed bytes to `out`, checking size and CRC.
Status write_entry(std::span<const std::uint8_t> data, const ZipEntry& e, OutputFile& out) {
  std::uint32_t crc = static_cast<std::uint32_t>(crc32(0, nullptr, 0));
  std::uint64_t written = 0;
  auto emit = [&](const std::uint8_t* bytes, std::size_t n) -> Status {
    written += n;
    // The running count is checked before the bytes go out, so no more than the announced size
    // ever reaches the file.
    if (written > e.size) return corrupt("entry larger than announced");
    crc = static_cast<std::uint32_t>(crc32(crc, bytes, static_cast<uInt>(n)));
    return out.write({bytes, n});
  };

  if (e.method == 0) {
    if (auto s = emit(data.data(), data.size()); !s) return s;
  } else {  // deflated: read_zip_archive let no other method through
    z_stream z{};
    // Negative window bits select raw deflate, since zip entries carry no zlib header.
    if (inflateInit2(&z, -MAX_WBITS) != Z_OK) return corrupt("cannot start inflating");
    std::vector<std::uint8_t> buffer(64 * 1024);
    std::size_t offset = 0;
    int rc = Z_OK;
    Status status;
    while (rc != Z_STREAM_END) {
      // avail_in is a uInt, so input goes in at most 1 GiB at a time; offset then advances by what
      // inflate actually consumed.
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
      // No output, no stream end and no input left means inflate can make no further progress.
      if (produced == 0 && rc == Z_OK && offset == data.size()) {
        status = corrupt("truncated deflate data");
        break;
      }
      if (auto s = emit(buffer.data(), produced); !s) {
        status = s;
        break;
      }
    }
    // Runs on every way out of the loop, so returning the error afterwards does not leave the
    // inflate state allocated.
    inflateEnd(&z);
    if (!status) return status;
  }
  if (written != e.size) return corrupt("entry shorter than announced");
  if (crc != e.crc) return corrupt("CRC mismatch");
  return {};
}

}  // namespace

Result<ExtractedInstaller> extract_installer(const ZipArchive& archive, const std::filesystem::path& directory) {
  std::optional<ExtractedInstaller> installer;
  for (const auto& e : archive.entries) {
    const auto target = directory / e.relative_path;
    std::error_code ec;
    // Directory entries create themselves; files need only their parent, and directories that
    // already exist are not an error.
    std::filesystem::create_directories(e.is_directory ? target : target.parent_path(), ec);
    if (ec) return make_error(ec.message());
    if (e.is_directory) continue;

    auto data = entry_data(archive.bytes, e);
    if (!data) return data.error();
    auto out = OutputFile::create(target);
    if (!out) return out.error();
    if (auto written = write_entry(*data, e, *out); !written) return written.error();
    // Closing before moving on reports a failed close as an error; files already written stay in
    // place when a later entry fails.
    if (auto closed = out->close(); !closed) return closed.error();

    if (!installer) {
      // The extension comparison is exact, so ".EXE" does not count; later matches never replace
      // the first.
      if (target.extension() == ".exe") installer = ExtractedInstaller{target, InstallerKind::executable};
      if (target.extension() == ".msi") installer = ExtractedInstaller{target, InstallerKind::msi_package};
    }
  }
  if (!installer) return make_error("binary for the current target not found in the archive");
  return *installer;
}

Result<ExtractedInstaller> extract_installer_from_zip(std::span<const std::uint8_t> bytes,
                                                      const std::filesystem::path& directory) {
  auto archive = read_zip_archive(bytes);
  if (!archive) return archive.error();
  return extract_installer(*archive, directory);
}

}  // namespace lv::updater
