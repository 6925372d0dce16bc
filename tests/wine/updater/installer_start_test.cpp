#include "updater/installer_start.hpp"

#include <gtest/gtest.h>

#include <filesystem>

#include "base/win/text.hpp"
#include "wine/updater/installer_record.hpp"

namespace lv::updater {
namespace {

namespace fs = std::filesystem;

class InstallerStartWin : public ::testing::Test {
 protected:
  void SetUp() override {
    // Named by the test alone: a death test's child runs this again and must
    // find the same folder (the Wine prefix's temporary folder is the test run's own).
    dir_ = fs::temp_directory_path() /
           (std::string("lv-installer-") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Clearing the folder first keeps a record left by an earlier run from satisfying received()
    // before the new installer writes one.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    fs::copy_file(FAKE_INSTALLER, dir_ / "setup.exe");
  }
  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
  }

  // installer_record retries for up to 10 s and gives "" if the file never opens, so a missing
  // record fails the comparison instead of blocking the test.
  std::string received() const { return test::installer_record(dir_ / "received.txt"); }

  fs::path dir_;
};

TEST_F(InstallerStartWin, AnExecutableGetsThePassiveSwitchAndTheUpdateMarker) {
  ASSERT_TRUE(start_installer(dir_ / "setup.exe", InstallerKind::executable).ok());
  EXPECT_EQ(received(), "/P\n/UPDATE\n");
}

TEST_F(InstallerStartWin, AMissingFileGivesTheSystemsMessage) {
  const auto started = start_installer(dir_ / "missing.exe", InstallerKind::executable);
  ASSERT_FALSE(started.ok());
  EXPECT_EQ(started.error().message, system_message(ERROR_FILE_NOT_FOUND));
  EXPECT_FALSE(started.error().message.empty());
}

// The threadsafe style runs the test binary again for the child, so SetUp runs twice. This is why
// the folder's name depends on the test alone. The parent reads the record only after the child
// has exited with code 0.
TEST_F(InstallerStartWin, HandOverEndsTheProcessWithCodeZero) {
  ::testing::FLAGS_gtest_death_test_style = "threadsafe";
  EXPECT_EXIT(hand_over_to_installer(dir_ / "setup.exe", InstallerKind::executable), ::testing::ExitedWithCode(0), "");
  EXPECT_EQ(received(), "/P\n/UPDATE\n");
}

// With no file to start, hand_over_to_installer returns the error instead of ending the process,
// so this test goes on to check the message.
TEST_F(InstallerStartWin, AFailedHandOverReturnsAndTheProgramGoesOn) {
  const Error failure = hand_over_to_installer(dir_ / "missing.exe", InstallerKind::executable);
  EXPECT_EQ(failure.message, system_message(ERROR_FILE_NOT_FOUND));
}

}  // namespace
}  // namespace lv::updater
