// Extracting an update that comes as a zip archive.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>

#include "base/result.hpp"
#include "updater/installer_kind.hpp"

namespace lv::updater {

struct ExtractedInstaller {
  std::filesystem::path path;
  InstallerKind kind;
};

// Extracts every entry of `archive` (stored or deflated, CRC-checked) below
// `directory`, refusing names that would land outside it. The installer is
// the first extracted file, in archive order, whose extension is "exe" or
// "msi"; without one: "binary for the current target not found in the archive".
Result<ExtractedInstaller> extract_installer_from_zip(std::span<const std::uint8_t> archive,
                                                      const std::filesystem::path& directory);

}  // namespace lv::updater
