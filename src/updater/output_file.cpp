/*
 * Writes a byte span as a whole file by creating or emptying it, writing it, then closing it.
 */
#include "updater/output_file.hpp"

namespace lv::updater {

Status write_file(const std::filesystem::path& path, std::span<const std::uint8_t> bytes) {
  auto file = OutputFile::create(path);
  if (!file) return file.error();
  if (auto written = file->write(bytes); !written) return written;
  return file->close();
}

}  // namespace lv::updater
