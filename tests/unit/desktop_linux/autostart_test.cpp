#include <gtest/gtest.h>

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

}  // namespace
}  // namespace lv::desktop::gtk
