/*
 * Checks the run-key launch helpers against the current user's Run key and its StartupApproved\Run
 * records. The test reads both keys directly, and simulates a user switch-off by writing an
 * approval record. Each test uses a fixture entry named after the process id, starts with the
 * approval tree deleted and removes its entry on teardown.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "desktop/win32/run_key_launch.hpp"

namespace lv::desktop::win32 {
namespace {

constexpr const wchar_t* kRunKey = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";
constexpr const wchar_t* kApprovedKey = L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\StartupApproved\\Run";

std::optional<std::wstring> run_value(const std::wstring& name) {
  wchar_t buffer[1024];
  // RegGetValueW takes and returns the size in bytes. Any failure, including a missing value or
  // one too long for the buffer, reads as absent.
  DWORD size = sizeof buffer;
  if (RegGetValueW(HKEY_CURRENT_USER, kRunKey, name.c_str(), RRF_RT_REG_SZ, nullptr, buffer, &size) != ERROR_SUCCESS) {
    return std::nullopt;
  }
  return std::wstring(buffer);
}

std::optional<std::vector<BYTE>> approval_record(const std::wstring& name) {
  std::vector<BYTE> record(64);
  DWORD size = static_cast<DWORD>(record.size());
  // The buffer is sized generously and then shrunk to the byte count actually written.
  if (RegGetValueW(HKEY_CURRENT_USER, kApprovedKey, name.c_str(), RRF_RT_REG_BINARY, nullptr, record.data(), &size) !=
      ERROR_SUCCESS) {
    return std::nullopt;
  }
  record.resize(size);
  return record;
}

// What Windows' startup-app settings write when the user switches the entry
// off: 03 followed by the time of the switch-off.
void user_switches_off(const std::wstring& name) {
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, kApprovedKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  std::array<BYTE, 12> record{0x03, 0, 0, 0, 0x10, 0x20, 0x30, 0x40, 0x50, 0x60, 0x70, 0x01};
  // The size is passed in bytes, which for an array of BYTE equals its element count.
  ASSERT_EQ(RegSetValueExW(key, name.c_str(), 0, REG_BINARY, record.data(), record.size()), ERROR_SUCCESS);
  RegCloseKey(key);
}

class RunKeyLaunch : public testing::Test {
 protected:
  void SetUp() override {
    // Without this, records left by earlier runs could make enabled() read as off. The result is
    // ignored because the key may already be absent.
    RegDeleteTreeW(HKEY_CURRENT_USER, kApprovedKey);  // a fresh profile has no approval records
    // The process id keeps entries from concurrent runs apart.
    entry_.name = L"LarkvaultTest" + std::to_wstring(GetCurrentProcessId());
    entry_.executable = L"C:\\Program Files\\Larkvault\\larkvault.exe";
  }
  // Cleans up even when the test failed. The result is ignored because the entry may already be
  // gone.
  void TearDown() override { (void)disable_run_key_launch(entry_); }
  bool enabled() {
    auto on = run_key_launch_enabled(entry_);
    // A failed query counts as a test failure and makes enabled() return false.
    EXPECT_TRUE(on.ok()) << on.error().message;
    return on.ok() && *on;
  }
  RunKeyEntry entry_;
};

TEST_F(RunKeyLaunch, SwitchOnWritesTheQuotedPathAndSwitchOffRemovesIt) {
  EXPECT_FALSE(enabled());
  ASSERT_TRUE(enable_run_key_launch(entry_).ok());
  // The path is quoted because it contains spaces.
  EXPECT_EQ(run_value(entry_.name), L"\"C:\\Program Files\\Larkvault\\larkvault.exe\"");
  EXPECT_TRUE(enabled());
  EXPECT_EQ(approval_record(entry_.name), std::nullopt) << "no approval records are made where Windows keeps none";
  ASSERT_TRUE(disable_run_key_launch(entry_).ok());
  EXPECT_EQ(run_value(entry_.name), std::nullopt);
  EXPECT_FALSE(enabled());
}

TEST_F(RunKeyLaunch, SwitchOffWithoutAnEntrySucceeds) {
  EXPECT_TRUE(disable_run_key_launch(entry_).ok());
  EXPECT_FALSE(enabled());
}

TEST_F(RunKeyLaunch, AUserSwitchOffReadsAsOffAndSwitchingOnApprovesAgain) {
  ASSERT_TRUE(enable_run_key_launch(entry_).ok());
  user_switches_off(entry_.name);
  EXPECT_FALSE(enabled());
  ASSERT_TRUE(enable_run_key_launch(entry_).ok());
  EXPECT_TRUE(enabled());
  auto record = approval_record(entry_.name);
  ASSERT_TRUE(record.has_value());
  // Switching on again rewrites the record with a first byte of 0x02 rather than deleting it.
  EXPECT_EQ(record->at(0), 0x02);
  ASSERT_TRUE(disable_run_key_launch(entry_).ok());
  // Switching off removes the approval record as well as the Run value.
  EXPECT_EQ(approval_record(entry_.name), std::nullopt);
}

TEST(RunKeyEntryForThisExecutable, NamesTheRunningExecutableByItsFullPath) {
  auto entry = run_key_entry_for_this_executable(L"Larkvault");
  ASSERT_TRUE(entry.ok());
  EXPECT_EQ(entry->name, L"Larkvault");
  // A drive letter followed by ":\\" means a full path.
  EXPECT_EQ(entry->executable.substr(1, 2), L":\\");
  EXPECT_EQ(entry->executable.substr(entry->executable.size() - 4), L".exe");
}

}  // namespace
}  // namespace lv::desktop::win32
