#include "updater/zip_extract.hpp"

#include <gtest/gtest.h>

#include "zip_fixture.hpp"

namespace lv::updater {
namespace {

namespace fs = std::filesystem;

class ZipExtract : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/lv-unzip-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    root_ = pattern;
    target_ = root_ / "target";
    fs::create_directory(target_);
  }
  void TearDown() override { fs::remove_all(root_); }

  Result<ExtractedInstaller> extract(const std::string& zip) { return extract_installer_from_zip(as_bytes(zip), target_); }

  fs::path root_;
  fs::path target_;
};

TEST_F(ZipExtract, FindsTheFirstInstallerInArchiveOrder) {
  const std::string big(200000, 'x');
  struct Case {
    std::vector<test::ZipEntry> entries;
    std::string installer;  // relative path; empty: none
    InstallerKind kind = InstallerKind::executable;
  } cases[] = {
      {{{"setup.exe", "MZ installer"}}, "setup.exe"},
      {{{"setup.exe", "MZ stored", false}}, "setup.exe"},
      {{{"readme.txt", "hi"}, {"bin/", ""}, {"bin/app.msi", big}, {"other.exe", "MZ"}}, "bin/app.msi",
       InstallerKind::msi_package},
      {{{"readme.txt", "hi"}, {"SETUP.EXE", "MZ"}, {"setup.exe.txt", "no"}}, ""},
      {{}, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.installer);
    fs::remove_all(target_);
    fs::create_directory(target_);
    const auto extracted = extract(test::make_zip(c.entries));
    if (c.installer.empty()) {
      ASSERT_FALSE(extracted.ok());
      EXPECT_EQ(extracted.error().message, "binary for the current target not found in the archive");
      continue;
    }
    ASSERT_TRUE(extracted.ok()) << extracted.error().message;
    EXPECT_EQ(extracted->path, target_ / c.installer);
    EXPECT_EQ(extracted->kind, c.kind);
    for (const auto& e : c.entries) {
      if (!e.name.ends_with('/')) {
        EXPECT_EQ(test::read_file(target_ / e.name), e.content) << e.name;
      }
    }
  }
}

TEST_F(ZipExtract, RefusesNamesThatLeaveTheDirectoryAndWritesNothingThere) {
  for (const std::string name : {"../escape.exe", "a/../../escape.exe", "/tmp/escape.exe", "C:\\escape.exe",
                                 "..\\escape.exe", "./"}) {
    SCOPED_TRACE(name);
    // Every name is checked before the first entry is written.
    const auto extracted = extract(test::make_zip({{"readme.txt", "hi"}, {name, "MZ"}}));
    ASSERT_FALSE(extracted.ok());
    EXPECT_TRUE(extracted.error().message.starts_with("invalid zip archive: ")) << extracted.error().message;
    EXPECT_FALSE(fs::exists(root_ / "escape.exe"));
    EXPECT_TRUE(fs::is_empty(target_));
  }
}

TEST_F(ZipExtract, RefusesDamagedArchives) {
  const auto good = test::make_zip({{"setup.exe", std::string(5000, 'm'), true}});
  std::string bad_crc = good;
  bad_crc[bad_crc.find("setup.exe", bad_crc.find("PK\x01\x02")) - 46 + 16] ^= 1;  // central CRC
  std::string bad_data = test::make_zip({{"setup.exe", std::string(5000, 'm'), false}});
  bad_data[30 + 9 + 100] ^= 1;  // a stored byte
  const std::string cases[] = {
      good.substr(0, good.size() - 10),       // end record cut
      good.substr(0, 40) + good.substr(60),   // data shifted
      bad_crc,
      bad_data,
      std::string("PK\x05\x06", 4),
  };
  for (const auto& zip : cases) {
    const auto extracted = extract(zip);
    ASSERT_FALSE(extracted.ok());
    EXPECT_TRUE(extracted.error().message.starts_with("invalid zip archive: ")) << extracted.error().message;
  }
}

}  // namespace
}  // namespace lv::updater
