/*
 * Tests the GTK opener's open_url against a desktop that exists only in a temporary folder.
 * ScratchDesktop, registered as a global test environment, writes small handler scripts, desktop
 * entries and a mimeapps.list, and points the four XDG variables at them before any test runs.
 * Handlers leave their results in files, and read_when_there waits for those files. Each test can
 * then check what the handler was given, that opening returns while the handler keeps running, and
 * the errors for a missing handler or a rejected URL.
 */
#include <gtest/gtest.h>

#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "desktop/gtk/facilities_gtk.hpp"

namespace lv::desktop::gtk {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// A desktop of our own, set up before GIO first reads the XDG folders (it
// keeps what it read for the life of the process): https goes to a handler
// that records its arguments, http to one whose program is missing, tel to
// one that keeps running, and nothing handles mailto.
class ScratchDesktop : public testing::Environment {
 public:
  static inline std::string dir;

  void SetUp() override {
    char pattern[] = "/tmp/lv-opener.XXXXXX";
    // dir is static so that the tests and read_when_there can reach the folder.
    dir = mkdtemp(pattern);
    fs::create_directories(dir + "/data/applications");
    fs::create_directories(dir + "/config");
    // The arguments go to a temporary file that is renamed into place, so args appears only once
    // it is complete.
    script("record", "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" + dir + "/args.tmp'\nmv '" + dir +
                         "/args.tmp' '" + dir + "/args'\n");
    // exec makes the sleeping process keep the pid written to the file.
    script("stays", "#!/bin/sh\necho $$ > '" + dir + "/pid.tmp'\nmv '" + dir + "/pid.tmp' '" + dir +
                        "/pid'\nexec sleep 30\n");
    entry("record", "x-scheme-handler/https");
    // No script named broken is written, so the http handler's program is missing.
    entry("broken", "x-scheme-handler/http");
    entry("stays", "x-scheme-handler/tel");
    std::ofstream(dir + "/config/mimeapps.list") << "[Default Applications]\n"
                                                    "x-scheme-handler/https=record.desktop\n"
                                                    "x-scheme-handler/http=broken.desktop\n"
                                                    "x-scheme-handler/tel=stays.desktop\n";
    setenv("XDG_DATA_HOME", (dir + "/data").c_str(), 1);
    // The system folders point at a path that is never created, so only the entries made here
    // count.
    setenv("XDG_DATA_DIRS", (dir + "/none").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (dir + "/config").c_str(), 1);
    setenv("XDG_CONFIG_DIRS", (dir + "/none").c_str(), 1);
  }
  void TearDown() override {
    // With no patience, the tel handler is stopped only if its pid file already exists.
    if (auto pid = read_when_there("pid", 0ms); !pid.empty()) kill(std::stoi(pid), SIGTERM);
    fs::remove_all(dir);
  }

  // The file's text once it exists, or "" after `patience`.
  static std::string read_when_there(const std::string& name, std::chrono::milliseconds patience = 5s) {
    const auto end = std::chrono::steady_clock::now() + patience;
    while (!fs::exists(dir + "/" + name) && std::chrono::steady_clock::now() < end) std::this_thread::sleep_for(10ms);
    std::ifstream in(dir + "/" + name);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

 private:
  static void script(const std::string& name, const std::string& text) {
    std::ofstream(dir + "/" + name) << text;
    chmod((dir + "/" + name).c_str(), 0755);
  }
  static void entry(const std::string& name, const std::string& type) {
    std::ofstream(dir + "/data/applications/" + name + ".desktop")
        << "[Desktop Entry]\nType=Application\nName=" << name << "\nExec=" << dir << "/" << name
        << " %u\nMimeType=" << type << ";\nNoDisplay=true\n";
  }
};

const auto* const scratch_desktop = testing::AddGlobalTestEnvironment(new ScratchDesktop);

TEST(Opener, HandsTheUrlAsOneArgumentToTheDesktopsHandler) {
  auto opener = make_opener();
  // A single line in args shows that the URL, spaces and shell characters included, arrived
  // unchanged as one argument.
  ASSERT_TRUE(opener->open_url("https://a.test/x?q=1&r=$(id) 'b'").ok());
  EXPECT_EQ(ScratchDesktop::read_when_there("args"), "https://a.test/x?q=1&r=$(id) 'b'\n");
}

TEST(Opener, ReturnsOnceTheHandlerIsLaunchedWhileItKeepsRunning) {
  auto opener = make_opener();
  ASSERT_TRUE(opener->open_url("tel:+5491100000000").ok());
  const auto pid = ScratchDesktop::read_when_there("pid");
  ASSERT_FALSE(pid.empty());
  // Signal 0 only checks that the process exists.
  EXPECT_EQ(kill(std::stoi(pid), 0), 0) << "the handler still runs after the opener returned";
}

// Before, only the launcher (xdg-open) had to start: both read as success.
TEST(Opener, AMissingHandlerOrNoneAtAllIsTheLaunchErrorText) {
  auto opener = make_opener();
  struct Case {
    const char* url;
    const char* error;
  };
  for (const Case& c : {Case{"http://a.test/", "Operation not supported (os error 95)"},
                        Case{"mailto:someone@a.test", "Operation not supported (os error 95)"},
                        Case{"-x", "Invalid argument (os error 22)"}, Case{"", "Invalid argument (os error 22)"}}) {
    auto s = opener->open_url(c.url);
    ASSERT_FALSE(s.ok()) << c.url;
    EXPECT_EQ(s.error().message, c.error) << c.url;
  }
}

}  // namespace
}  // namespace lv::desktop::gtk
