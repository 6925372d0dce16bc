/*
 * Exercises `write_file_atomically` in a fresh folder per test under the system temporary
 * directory. It must create missing folders and replace contents byte for byte, embedded NUL
 * included. It must leave nothing beside the file, on success or failure. Failures must carry a
 * "cannot create" or "cannot replace" message starting with the path as given. Paths in any script
 * are written where named, through the UTF-8 path helpers. Outside Windows, a symbolic link in the
 * file's place must be replaced rather than followed, and the file must be readable and writable
 * by its owner only.
 */
#include "base/atomic_file.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "base/utf8_path.hpp"

namespace lv {
namespace {

namespace fs = std::filesystem;

class AtomicFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The steady clock's tick count makes each test's folder name distinct. The folder itself is
    // not made here: some tests rely on the write creating it.
    auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
    dir_ = fs::temp_directory_path() / ("lv-atomic-file-" + std::to_string(stamp));
  }
  void TearDown() override {
    // The error-code overload keeps `TearDown` from throwing when a test never created the folder.
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  static std::string read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  static std::size_t files_in(const fs::path& dir) {
    std::size_t n = 0;
    // Counts direct entries only, so a leftover temporary file beside the target is counted.
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir)) ++n;
    return n;
  }
  fs::path dir_;
};

TEST_F(AtomicFileTest, CreatesTheFolderReplacesTheFileAndLeavesNothingBeside) {
  std::string file = (dir_ / "sub" / "state.json").string();
  ASSERT_TRUE(write_file_atomically(file, "first").ok());
  // The explicit length 8 keeps the NUL and the "x" after it, which a plain literal would drop.
  ASSERT_TRUE(write_file_atomically(file, std::string("second\0x", 8)).ok());
  EXPECT_EQ(read(file), std::string("second\0x", 8));
  // One entry means the write left no temporary file in the folder.
  EXPECT_EQ(files_in(dir_ / "sub"), 1u);
}

TEST_F(AtomicFileTest, AFailureIsReportedAndLeavesNoTemporaryFile) {
  fs::create_directories(dir_);
  std::ofstream(dir_ / "plain") << "x";
  // The parent "plain" is a regular file, so the missing folder cannot be created.
  auto in_a_file = write_file_atomically((dir_ / "plain" / "state.json").string(), "x");
  ASSERT_FALSE(in_a_file.ok());
  // `rfind` from position 0 returning 0 is a prefix test; the system's reason after ": " is not
  // checked.
  EXPECT_EQ(in_a_file.error().message.rfind("cannot create " + (dir_ / "plain").string() + ": ", 0), 0u)
      << in_a_file.error().message;
  // The old file stays when its place cannot be taken (a folder is there).
  fs::create_directories(dir_ / "taken");
  auto over_a_folder = write_file_atomically((dir_ / "taken").string(), "x");
  ASSERT_FALSE(over_a_folder.ok());
  EXPECT_EQ(over_a_folder.error().message.rfind("cannot replace " + (dir_ / "taken").string() + ": ", 0), 0u)
      << over_a_folder.error().message;
  // Only "plain" and "taken" remain, so neither failed write left a temporary file behind.
  EXPECT_EQ(files_in(dir_), 2u);
}

// Profile folders carry the user's name: Spanish letters, and letters of a
// script that no ANSI code page of a Spanish Windows holds.
TEST_F(AtomicFileTest, AFolderNamedInAnyScriptIsWrittenWhereNamed) {
  // Spanish accented letters plus two letters from other scripts; a path handled through a narrow
  // code page would change them.
  const std::string folder = "Jos\u00E9 Mu\u00F1oz \u03A9 \u96EA";
  const std::string file = utf8_from_path(dir_) + "/" + folder + "/state.json";
  ASSERT_TRUE(write_file_atomically(file, "first").ok());
  ASSERT_TRUE(write_file_atomically(file, "second").ok());
  EXPECT_EQ(read(path_from_utf8(file)), "second");
  // A second entry would mean the folder was created under a changed name beside the expected one.
  ASSERT_EQ(files_in(dir_), 1u) << "a folder of a mangled name was made beside it";
  EXPECT_EQ(utf8_from_path(fs::directory_iterator(dir_)->path().filename()), folder);
  EXPECT_EQ(files_in(path_from_utf8(utf8_from_path(dir_) + "/" + folder)), 1u);

  // The folder's name comes back in the error as it was given.
  const std::string plain = utf8_from_path(dir_) + "/" + folder + "/\u00F1";
  std::ofstream(path_from_utf8(plain)) << "x";
  auto in_a_file = write_file_atomically(plain + "/state.json", "x");
  ASSERT_FALSE(in_a_file.ok());
  EXPECT_EQ(in_a_file.error().message.rfind("cannot create " + plain + ": ", 0), 0u) << in_a_file.error().message;
}

#ifndef _WIN32
// The file is the user's alone, and a link in its place is replaced, not followed.
TEST_F(AtomicFileTest, TheFileIsPrivateAndALinkInItsPlaceIsReplaced) {
  fs::create_directories(dir_);
  std::ofstream(dir_ / "victim") << "keep";
  // "state.json" starts as a link to "victim"; the write must replace the link itself and leave
  // "victim" holding "keep".
  fs::create_symlink(dir_ / "victim", dir_ / "state.json");
  ASSERT_TRUE(write_file_atomically((dir_ / "state.json").string(), "new").ok());
  EXPECT_FALSE(fs::is_symlink(dir_ / "state.json"));
  EXPECT_EQ(read(dir_ / "state.json"), "new");
  EXPECT_EQ(read(dir_ / "victim"), "keep");
  // Masking with `perms::all` ignores special bits; exactly owner read and write (0600) is
  // expected.
  EXPECT_EQ(fs::status(dir_ / "state.json").permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);
}
#endif

}  // namespace
}  // namespace lv
