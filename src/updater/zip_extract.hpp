// Extracting an update that comes as a zip archive.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <vector>

#include "base/result.hpp"
#include "updater/installer_kind.hpp"

namespace lv::updater {

struct ExtractedInstaller {
  std::filesystem::path path;
  InstallerKind kind;
};

struct ZipEntry {
  std::filesystem::path relative_path;  // plain components only
  bool is_directory = false;
  std::uint16_t method = 0;
  std::uint32_t crc = 0;
  std::uint32_t compressed_size = 0;
  std::uint32_t size = 0;
  std::uint32_t local_offset = 0;
};

// An archive whose every entry was checked before anything is written: no
// name leaves the extraction directory, nothing is encrypted, no zip64, and
// only stored or deflated data.
struct ZipArchive {
  std::span<const std::uint8_t> bytes;
  std::vector<ZipEntry> entries;
};

Result<ZipArchive> read_zip_archive(std::span<const std::uint8_t> bytes);

// Extracts every entry (CRC-checked) below `directory`. The installer is the
// first extracted file, in archive order, whose extension is "exe" or "msi";
// without one: "binary for the current target not found in the archive".
Result<ExtractedInstaller> extract_installer(const ZipArchive& archive, const std::filesystem::path& directory);

// Both steps at once.
Result<ExtractedInstaller> extract_installer_from_zip(std::span<const std::uint8_t> archive,
                                                      const std::filesystem::path& directory);

}  // namespace lv::updater
