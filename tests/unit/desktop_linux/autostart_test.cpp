#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "desktop/gtk/facilities_gtk.hpp"

namespace lv::desktop::gtk {
namespace {

namespace fs = std::filesystem;

class AutostartTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/lv-autostart.XXXXXX";
    dir_ = mkdtemp(pattern);
    setenv("XDG_CONFIG_HOME", dir_.c_str(), 1);
  }
  void TearDown() override {
    unsetenv("XDG_CONFIG_HOME");
    fs::remove_all(dir_);
  }
  fs::path entry() const { return fs::path(dir_) / "autostart" / "Larkvault.desktop"; }
  std::string text() const {
    std::ifstream in(entry());
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  void write(const std::string& t) const {
    fs::create_directories(entry().parent_path());
    std::ofstream(entry()) << t;
  }
  std::string dir_;
};

TEST_F(AutostartTest, AnEntryNamedAfterTheProductStartsThisExecutableWithoutArguments) {
  auto autostart = make_autostart(AutostartConfig{}, "Larkvault");
  EXPECT_EQ(autostart->is_enabled().value(), false);
  EXPECT_TRUE(autostart->disable().ok());  // no entry: nothing to do
  ASSERT_TRUE(autostart->enable().ok());
  EXPECT_EQ(autostart->is_enabled().value(), true);
  std::string exe = fs::read_symlink("/proc/self/exe").string();
  EXPECT_NE(text().find("\nExec=\"" + exe + "\"\n"), std::string::npos) << text();
  EXPECT_NE(text().find("\nName=Larkvault\n"), std::string::npos);
  ASSERT_TRUE(autostart->disable().ok());
  EXPECT_FALSE(fs::exists(entry()));
  EXPECT_EQ(autostart->is_enabled().value(), false);
}

TEST_F(AutostartTest, AUserSwitchOffReadsAsOffAndSwitchingOnApprovesAgain) {
  auto autostart = make_autostart(AutostartConfig{}, "Larkvault");
  for (const char* off : {"Hidden=true", "X-GNOME-Autostart-enabled=false", "Hidden = true"}) {
    write(std::string("[Desktop Entry]\nType=Application\nExec=/x\n") + off + "\n");
    EXPECT_EQ(autostart->is_enabled().value(), false) << off;
    ASSERT_TRUE(autostart->enable().ok());
    EXPECT_EQ(autostart->is_enabled().value(), true) << off;
  }
  // A key of another group does not count.
  write("[Desktop Entry]\nExec=/x\n[Desktop Action x]\nHidden=true\n");
  EXPECT_EQ(autostart->is_enabled().value(), true);
}

TEST_F(AutostartTest, ArgumentsAndPercentSignsAreQuotedForTheExecLine) {
  auto autostart = make_autostart(AutostartConfig{{"--min", "50%", "a\"b$c"}, "Other"}, "Larkvault");
  ASSERT_TRUE(autostart->enable().ok());
  std::ifstream in(fs::path(dir_) / "autostart" / "Other.desktop");
  std::stringstream s;
  s << in.rdbuf();
  EXPECT_NE(s.str().find(R"( "--min" "50%%" "a\"b\$c")"), std::string::npos) << s.str();
}

// Only a readable entry that starts something can be on: anything else at the
// entry's place is an error (read as "off" by the command) or off, never on.
TEST_F(AutostartTest, WhatCannotBeReadAsAnEntryIsNeverOn) {
  auto autostart = make_autostart(AutostartConfig{}, "Larkvault");
  fs::create_directories(entry());
  EXPECT_FALSE(autostart->is_enabled().ok());
  fs::remove(entry());
  ASSERT_EQ(mkfifo(entry().c_str(), 0600), 0);  // opening it to read would wait for a writer
  EXPECT_FALSE(autostart->is_enabled().ok());
  fs::remove(entry());
  for (const char* text : {"", "Exec=/x\n", "[Desktop Action x]\nExec=/x\n", "[Desktop Entry]\nType=Application\n"}) {
    write(text);
    auto on = autostart->is_enabled();
    EXPECT_TRUE(on.ok() && !*on) << text;
  }
}

// A link planted where a temporary file might go is neither followed nor
// kept: the entry is written beside it and its target stays as it was.
TEST_F(AutostartTest, SwitchingOnNeverWritesThroughALink) {
  auto autostart = make_autostart(AutostartConfig{}, "Larkvault");
  fs::path victim = fs::path(dir_) / "victim";
  std::ofstream(victim) << "keep";
  fs::create_directories(entry().parent_path());
  fs::create_symlink(victim, entry().string() + ".tmp");
  ASSERT_TRUE(autostart->enable().ok());
  EXPECT_EQ(autostart->is_enabled().value(), true);
  std::ifstream in(victim);
  std::string kept;
  in >> kept;
  EXPECT_EQ(kept, "keep");
  EXPECT_EQ(fs::status(entry()).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
}

}  // namespace
}  // namespace lv::desktop::gtk
