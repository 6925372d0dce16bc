#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "desktop/gtk/facilities_gtk.hpp"

namespace lv::desktop::gtk {
namespace {

namespace fs = std::filesystem;

// A PATH that holds only a stand-in xdg-open that records its arguments.
class OpenerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/lv-opener.XXXXXX";
    dir_ = mkdtemp(pattern);
    old_path_ = std::getenv("PATH") ? std::getenv("PATH") : "";
  }
  void TearDown() override {
    setenv("PATH", old_path_.c_str(), 1);
    fs::remove_all(dir_);
  }
  void install_recorder() {
    std::string script = dir_ + "/xdg-open";
    std::ofstream(script) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" << dir_
                          << "/args.tmp'\nmv '" << dir_ << "/args.tmp' '" << dir_ << "/args'\n";
    chmod(script.c_str(), 0755);
  }
  std::string recorded() {
    for (int i = 0; i < 200 && !fs::exists(dir_ + "/args"); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::ifstream in(dir_ + "/args");
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  std::string dir_, old_path_;
};

TEST_F(OpenerTest, HandsTheUrlAsOneArgumentToTheDesktopsHandler) {
  install_recorder();
  setenv("PATH", (dir_ + ":/usr/bin:/bin").c_str(), 1);
  auto opener = make_opener();
  ASSERT_TRUE(opener->open_url("https://a.test/x?q=1&r=$(id) 'b'").ok());
  EXPECT_EQ(recorded(), "https://a.test/x?q=1&r=$(id) 'b'\n");
}

TEST_F(OpenerTest, AFailedLaunchGivesTheSystemsErrorText) {
  setenv("PATH", dir_.c_str(), 1);  // no handler there
  auto opener = make_opener();
  auto s = opener->open_url("https://a.test/");
  ASSERT_FALSE(s.ok());
  EXPECT_EQ(s.error().message, "No such file or directory (os error 2)");
  EXPECT_FALSE(opener->open_url("-x").ok());
}

}  // namespace
}  // namespace lv::desktop::gtk
