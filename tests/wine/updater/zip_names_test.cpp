// Entry names of an update's zip archive on Windows: read as UTF-8 and made
// UTF-16 for the system, a name that is not UTF-8 included.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <string>

#include "base/base64.hpp"
#include "updater/zip_extract.hpp"

namespace lv::updater {
namespace {

namespace fs = std::filesystem;

// Zip CRC-32: reflected polynomial 0xEDB88320, starting from all ones and complemented at the end.
std::uint32_t crc32_of(const std::string& data) {
  std::uint32_t crc = 0xFFFFFFFF;
  for (unsigned char c : data) {
    crc ^= c;
    // 0 - (crc & 1) is all ones when the low bit is set and zero otherwise, so the polynomial is
    // XORed in only for a set bit.
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320 & (0 - (crc & 1)));
  }
  return ~crc;
}

// Little-endian fields, each of 2 or 4 bytes.
struct Field {
  std::uint32_t value;
  int bytes;
};
void put(std::string& out, std::initializer_list<Field> fields) {
  for (const Field& f : fields) {
    // Low byte first: value 20 in 2 bytes yields 0x14, then 0x00.
    for (int i = 0; i < f.bytes; ++i) out += static_cast<char>((f.value >> (8 * i)) & 0xFF);
  }
}

// One stored entry: its local header and data, the central directory, its end.
std::string stored_zip(const std::string& name, const std::string& content) {
  const std::uint32_t crc = crc32_of(content);
  const auto size = static_cast<std::uint32_t>(content.size());
  const auto name_size = static_cast<std::uint32_t>(name.size());
  std::string out;
  // Local header with method 0 (stored), zero flags so the UTF-8 name bit is clear, zero time and
  // date, and equal compressed and uncompressed sizes.
  put(out, {{0x04034b50, 4}, {20, 2}, {0, 2}, {0, 2}, {0, 4}, {crc, 4}, {size, 4}, {size, 4}, {name_size, 2},
            {0, 2}});
  out += name + content;
  // The central directory's offset is taken before it is written, because the end record needs it.
  const auto directory = static_cast<std::uint32_t>(out.size());
  put(out, {{0x02014b50, 4}, {20, 2}, {20, 2}, {0, 2}, {0, 2}, {0, 4}, {crc, 4}, {size, 4}, {size, 4},
            {name_size, 2}, {0, 2}, {0, 2}, {0, 2}, {0, 2}, {0, 4}, {0, 4}});
  out += name;
  const auto directory_size = static_cast<std::uint32_t>(out.size()) - directory;
  // End record: one entry on this disk and one in total, then the directory's size and offset, and
  // no comment.
  put(out, {{0x06054b50, 4}, {0, 2}, {0, 2}, {1, 2}, {1, 2}, {directory_size, 4}, {directory, 4}, {0, 2}});
  return out;
}

TEST(ZipEntryNamesWin, AreReadAsUtf8AndANameThatIsNotBecomesNoException) {
  struct Case {
    const char* what;
    std::string name;
    std::wstring on_disk;
  } cases[] = {
      {"Spanish and Chinese letters", "Instalaci\xC3\xB3n \xE9\x9B\xAA.exe", L"Instalaci\u00F3n \u96EA.exe"},
      {"not UTF-8", "Larkvault\xFF.exe", L"Larkvault\uFFFD.exe"},
  };
  const fs::path dir = fs::temp_directory_path() / "lv-zip-entry-names";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Clearing the folder for each case keeps a file from an earlier case from passing the exists
    // check.
    fs::remove_all(dir);
    fs::create_directories(dir);
    const std::string zip = stored_zip(c.name, "MZ");
    const auto extracted = extract_installer_from_zip(as_bytes(zip), dir);
    ASSERT_TRUE(extracted.ok()) << extracted.error().message;
    // The wide expected names fix the UTF-16 result, so the invalid byte must come out as U+FFFD.
    EXPECT_EQ(extracted->path, dir / c.on_disk);
    EXPECT_TRUE(fs::exists(dir / c.on_disk));
  }
  fs::remove_all(dir);
}

}  // namespace
}  // namespace lv::updater
