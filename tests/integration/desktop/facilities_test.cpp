// The shell's facilities on a real X server: single instance, window state,
// the global shortcut and the tray icon.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "desktop/json.hpp"
#include "probe_session.hpp"

namespace lv::test {
namespace {

using namespace std::chrono_literals;
using lv::desktop::Json;

// Runs an X client (xdotool, trayer) on the display; its whole output.
std::string x_client(const std::string& display, std::vector<std::string> argv) {
  // DISPLAY points the client at the test's X server; lines are gathered until read_line gives
  // nothing, waiting up to 10 s for each.
  ChildProcess c(std::move(argv), {{"DISPLAY", display}});
  std::string out;
  while (auto line = c.read_line(10s)) out += *line + "\n";
  // The exit is awaited for up to 10 s before the gathered output is returned.
  c.wait(10s);
  return out;
}

TEST(SingleInstance, ASecondLaunchHandsOverItsArgumentsAndEndsWithZero) {
  Xvfb x;
  Sandbox sandbox;
  Probe first(x.display(), sandbox, {"--single-instance", "--window", "main=local:index.html"});
  // The first instance must be ready before the second starts, so the second finds a running
  // instance to hand over to.
  ASSERT_TRUE(first.expect("ready"));

  Probe second(x.display(), sandbox, {"--single-instance", "--window", "main=local:index.html", "larkvault://auth?x=1"});
  // The second launch ends with 0 and, per the loop below, never prints "ready".
  EXPECT_EQ(second.wait(), 0);
  auto args = first.expect("second-launch ", 10s);
  ASSERT_TRUE(args);
  // The text after "second-launch " is a JSON list of the second launch's arguments.
  Json list = Json::parse(*args);
  EXPECT_EQ(list.back(), "larkvault://auth?x=1");
  // The list is the whole argument vector: the probe's program path first, the handed-over URL
  // last.
  EXPECT_EQ(list.front(), LV_SHELL_PROBE);
  for (const auto& line : second.seen()) EXPECT_NE(line, "ready");
}

TEST(SingleInstance, TwoLaunchesAtOnceGiveOneInstance) {
  Xvfb x;
  Sandbox sandbox;
  Probe a(x.display(), sandbox, {"--single-instance", "--window", "main=local:index.html", "from-a"});
  Probe b(x.display(), sandbox, {"--single-instance", "--window", "main=local:index.html", "from-b"});
  // One of them ends with 0 and its arguments reach the other.
  std::optional<int> a_end, b_end;
  // Each round waits up to 100 ms for a and 1 ms for b, at most 300 rounds, about 30 s, stopping
  // as soon as either has ended.
  for (int i = 0; i < 300 && !a_end && !b_end; ++i) {
    a_end = a.process().wait(100ms);
    if (!a_end) b_end = b.process().wait(1ms);
  }
  // Exactly one must have ended; both ending or neither fails the test.
  ASSERT_TRUE(a_end.has_value() != b_end.has_value());
  // The launch that did not end is the running instance that received the other's arguments.
  Probe& running = a_end ? b : a;
  EXPECT_EQ(a_end ? *a_end : *b_end, 0);
  auto args = running.expect("second-launch ", 20s);
  ASSERT_TRUE(args);
  // The handed-over list ends with the argument of the launch that ended.
  EXPECT_EQ(Json::parse(*args).back(), a_end ? "from-a" : "from-b");
}

// A connection to the single-instance socket of the probe's identifier; with
// `listening`, the socket is made here (and the lock taken, as a running
// instance would) and nothing is ever accepted on it.
class RawInstanceSocket {
 public:
  // The paths are the runtime directory plus the probe's identifier, with ".sock" and ".lock"
  // appended; strncpy copies at most one byte less than sun_path into the zeroed address, so the
  // path stays NUL-terminated.
  RawInstanceSocket(const Sandbox& sandbox, bool listening) {
    std::string base = sandbox.runtime() + "/test.shell.probe.desktop";
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::strncpy(addr.sun_path, (base + ".sock").c_str(), sizeof addr.sun_path - 1);
    fd_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listening) {
      lock_ = open((base + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
      // ok_ is true only when the non-blocking exclusive lock, the bind and the listen all
      // succeed, in that order; the backlog of 4 lets connections queue while none is accepted.
      ok_ = flock(lock_, LOCK_EX | LOCK_NB) == 0 && bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
            listen(fd_, 4) == 0;
    } else {
      // Without listening, the object connects and then never writes, which is the silent
      // connection the tests need.
      ok_ = connect(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    }
  }
  ~RawInstanceSocket() {
    // The socket stays open for the object's whole life and is closed only here; the lock file is
    // closed only if it was opened.
    close(fd_);
    if (lock_ >= 0) close(lock_);
  }
  bool ok() const { return ok_; }

 private:
  int fd_ = -1, lock_ = -1;
  bool ok_ = false;
};

// Lines of the process's standard error until it ends.
std::string error_output(Probe& p) {
  std::string out;
  while (auto line = p.process().read_error_line(5s)) out += *line + "\n";
  return out;
}

// A second launch with `arg` ends with 0 and its arguments reach `first`.
void expect_handed_over(const Xvfb& x, const Sandbox& sandbox, Probe& first, const std::string& arg) {
  Probe second(x.display(), sandbox, {"--single-instance", "--window", "main=local:index.html", arg});
  // The second launch gets up to 20 s to hand over and end.
  EXPECT_EQ(second.wait(20s), 0);
  auto args = first.expect("second-launch ", 10s);
  ASSERT_TRUE(args);
  EXPECT_EQ(Json::parse(*args).back(), arg);
}

TEST(SingleInstance, AConnectionThatSaysNothingDoesNotHoldUpASecondLaunch) {
  Xvfb x;
  Sandbox sandbox;
  Probe first(x.display(), sandbox, {"--single-instance", "--window", "main=local:index.html"});
  ASSERT_TRUE(first.expect("ready"));
  // The silent connection stays open while the next launch runs, so the running instance must
  // serve that launch alongside it.
  RawInstanceSocket silent(sandbox, false);
  ASSERT_TRUE(silent.ok());
  expect_handed_over(x, sandbox, first, "after-silent");
}

TEST(SingleInstance, ALaunchTooLargeToHandOverIsRefusedOnStandardErrorAndEndsWithZero) {
  Xvfb x;
  Sandbox sandbox;
  Probe first(x.display(), sandbox, {"--single-instance", "--window", "main=local:index.html"});
  ASSERT_TRUE(first.expect("ready"));
  std::vector<std::string> args{"--single-instance", "--window", "main=local:index.html"};
  // Twelve arguments of 102400 bytes each make 1228800 bytes, above the 1048576 bytes the refusal
  // message names.
  for (int i = 0; i < 12; ++i) args.push_back(std::string(100 * 1024, 'a'));  // 1.2 MiB
  Probe second(x.display(), sandbox, args);
  EXPECT_EQ(second.wait(20s), 0);
  // The refusal goes to the second launch's standard error while the launch still ends with 0.
  EXPECT_NE(error_output(second).find("single instance: the running instance refused this launch: the arguments "
                                      "are longer than 1048576 bytes\n"),
            std::string::npos);
  // A later launch is served as before.
  expect_handed_over(x, sandbox, first, "third");
}

TEST(SingleInstance, ASecondLaunchWaitsForASilentInstanceOnlySoLong) {
  Xvfb x;
  Sandbox sandbox;
  // No probe runs here: the test holds the lock and a listening socket that never accepts, so the
  // launch finds an instance that never answers.
  RawInstanceSocket silent_instance(sandbox, true);
  ASSERT_TRUE(silent_instance.ok());
  Probe second(x.display(), sandbox, {"--single-instance", "--window", "main=local:index.html"});
  // The launch must give up by itself within the 40 s wait, ending with 101 and the message below.
  EXPECT_EQ(second.wait(40s), 101);
  EXPECT_NE(error_output(second).find("single instance: the running instance does not answer"), std::string::npos);
}

Json saved_state(const Sandbox& sandbox) {
  // The state file sits under the sandbox home, in the configuration directory named by the
  // probe's identifier.
  std::ifstream in(sandbox.home() + "/.config/test.shell.probe.desktop/.window-state.json");
  std::stringstream text;
  text << in.rdbuf();
  return Json::parse(text.str(), nullptr, false);
}

TEST(WindowState, SavedAtAnExitThroughTheLoopAndRestoredAtTheNextStart) {
  Xvfb x;
  Sandbox sandbox;
  // main is given with "=" and quick with "+="; the checks below show that main is saved and quick
  // is not.
  const std::vector<std::string> args{"--window-state", "--window", "main=local:index.html", "--window",
                                      "quick+=local:index.html"};
  {
    Probe p(x.display(), sandbox, args);
    ASSERT_TRUE(p.expect("ready"));
    p.send("move main 150 120");
    p.send("move quick 10 10");
    // The pause lets both moves take effect before the exit, so the saved state holds them.
    std::this_thread::sleep_for(500ms);
    p.send("exit 0");
    EXPECT_EQ(p.wait(), 0);
  }
  Json saved = saved_state(sandbox);
  ASSERT_TRUE(saved.contains("main")) << saved.dump();
  EXPECT_FALSE(saved.contains("quick"));
  EXPECT_EQ(saved["main"]["x"], 150);
  EXPECT_EQ(saved["main"]["y"], 120);
  EXPECT_EQ(saved["main"]["visible"], true);

  {
    Probe p(x.display(), sandbox, args);
    // The probe prints the window's X id after "window main ", which xdotool is given below.
    auto xid = p.expect("window main ");
    ASSERT_TRUE(xid);
    ASSERT_TRUE(p.expect("ready"));
    std::this_thread::sleep_for(500ms);
    auto geometry = x_client(x.display(), {"xdotool", "getwindowgeometry", *xid});
    // The restored window sits at the saved 150,120.
    EXPECT_NE(geometry.find("Position: 150,120"), std::string::npos) << geometry;
    // Hidden at exit: saved as hidden, yet the next start still shows it.
    p.send("hide main");
    std::this_thread::sleep_for(300ms);
    p.send("exit 0");
    EXPECT_EQ(p.wait(), 0);
  }
  // Hiding before the exit saved visible as false; the third start below must still find a shown
  // window named "probe main".
  EXPECT_EQ(saved_state(sandbox)["main"]["visible"], false);
  Probe p(x.display(), sandbox, args);
  ASSERT_TRUE(p.expect("ready"));
  std::this_thread::sleep_for(500ms);
  // With --onlyvisible the search prints nothing when no such window is shown.
  auto visible = x_client(x.display(), {"xdotool", "search", "--onlyvisible", "--name", "probe main"});
  EXPECT_FALSE(visible.empty());
}

TEST(GlobalShortcut, KeysReachTheHandlerAndTakenKeysAreAnError) {
  Xvfb x;
  Sandbox sandbox;
  Probe p(x.display(), sandbox, {"--shortcut", "--window", "main=local:index.html"});
  ASSERT_TRUE(p.expect("ready"));
  // xdotool key presses and releases the keys, so both events are expected, reported under the
  // name CmdOrCtrl+Alt+P.
  x_client(x.display(), {"xdotool", "key", "ctrl+alt+p"});
  EXPECT_TRUE(p.expect("shortcut CmdOrCtrl+Alt+P pressed", 10s));
  EXPECT_TRUE(p.expect("shortcut CmdOrCtrl+Alt+P released", 10s));
  // With Caps Lock on too.
  x_client(x.display(), {"xdotool", "key", "Caps_Lock", "ctrl+alt+p", "Caps_Lock"});
  EXPECT_TRUE(p.expect("shortcut CmdOrCtrl+Alt+P pressed", 10s));

  Sandbox other;
  // A second probe, in its own sandbox under another identifier, asks for the same keys while the
  // first holds them; its refusal comes as a "shortcut-error" line within 30 s.
  Probe q(x.display(), other, {"--shortcut", "--identifier", "test.shell.other.desktop"});
  auto error = q.expect("shortcut-error ", 30s);
  ASSERT_TRUE(error);
  EXPECT_EQ(*error, "the keys are already taken by another program");
}

// The X server repeats a held key; the handler still hears one press and,
// at the end, one release.
TEST(GlobalShortcut, HoldingTheKeysIsOnePress) {
  Xvfb x;
  Sandbox sandbox;
  Probe p(x.display(), sandbox, {"--shortcut", "--window", "main=local:index.html"});
  ASSERT_TRUE(p.expect("ready"));
  // The keys are held down for two seconds, long enough for the X server to repeat them.
  x_client(x.display(), {"xdotool", "keydown", "ctrl+alt+p", "sleep", "2", "keyup", "ctrl+alt+p"});
  ASSERT_TRUE(p.expect("shortcut CmdOrCtrl+Alt+P released", 10s));
  // Anything the repeats caused has arrived by the time a marker comes back.
  p.send("where main");
  ASSERT_TRUE(p.expect("where ", 10s));
  // The counts cover every line seen so far, including any repeats before the marker.
  auto count = [&](const std::string& line) { return std::count(p.seen().begin(), p.seen().end(), line); };
  EXPECT_EQ(count("shortcut CmdOrCtrl+Alt+P pressed"), 1);
  EXPECT_EQ(count("shortcut CmdOrCtrl+Alt+P released"), 1);
}

TEST(WindowState, AnOversizedSavedWindowComesBackUsableAndIsNotSavedOversized) {
  Xvfb x;  // 1280 x 800
  Sandbox sandbox;
  std::string dir = sandbox.home() + "/.config/test.shell.probe.desktop";
  // The state file is written before the probe starts, giving main 70000 by 70000 at 0,0.
  std::filesystem::create_directories(dir);
  std::ofstream(dir + "/.window-state.json")
      << R"({"main":{"width":70000,"height":70000,"x":0,"y":0,"maximized":false,"visible":true,)"
         R"("decorated":true,"fullscreen":false}})";
  Probe p(x.display(), sandbox, {"--window-state", "--window", "main=local:index.html"});
  auto xid = p.expect("window main ");
  ASSERT_TRUE(xid);
  // Its web page loads: the web process runs in a window of this size.
  ASSERT_TRUE(p.expect("load main finished", 30s));
  auto geometry = x_client(x.display(), {"xdotool", "getwindowgeometry", "--shell", *xid});
  // The window is brought down to the screen's 1280 by 800.
  EXPECT_NE(geometry.find("WIDTH=1280\n"), std::string::npos) << geometry;
  EXPECT_NE(geometry.find("HEIGHT=800\n"), std::string::npos) << geometry;
  p.send("exit 0");
  EXPECT_EQ(p.wait(), 0);
  Json saved = saved_state(sandbox);
  // At exit the reduced size is saved, not the 70000 from the file.
  EXPECT_EQ(saved["main"]["width"], 1280) << saved.dump();
  EXPECT_EQ(saved["main"]["height"], 800) << saved.dump();
}

TEST(Tray, ATrayHostEmbedsTheIconAndALeftClickReachesTheHandler) {
  Xvfb x;
  Sandbox sandbox;
  // trayer acts as the tray host, a 32-pixel-high bar at the top left; the pause gives it time to
  // start before the probe adds its icon.
  ChildProcess host({"trayer", "--SetDockType", "true", "--edge", "top", "--align", "left", "--widthtype", "request",
                     "--height", "32", "--expand", "false"},
                    {{"DISPLAY", x.display()}});
  std::this_thread::sleep_for(500ms);
  Probe p(x.display(), sandbox, {"--tray"});
  ASSERT_TRUE(p.expect("ready"));
  // The icon's place is known once the host has embedded it: click until it answers.
  bool clicked = false;
  // At most 20 tries 300 ms apart, each clicking at 12,12 and waiting up to 1 s for the release
  // line.
  for (int i = 0; i < 20 && !clicked; ++i) {
    std::this_thread::sleep_for(300ms);
    x_client(x.display(), {"xdotool", "mousemove", "12", "12", "click", "1"});
    clicked = p.expect("tray click left released", 1s).has_value();
  }
  EXPECT_TRUE(clicked);
  // A right click opens the menu when let go; its first item answers.
  x_client(x.display(), {"xdotool", "mousemove", "12", "12", "click", "3"});
  EXPECT_TRUE(p.expect("tray click right released", 5s));
  std::this_thread::sleep_for(500ms);
  // Down then Return chooses the first item of the menu, which the probe reports as "menu open".
  x_client(x.display(), {"xdotool", "key", "Down", "Return"});
  EXPECT_TRUE(p.expect("menu open", 5s));
}

}  // namespace
}  // namespace lv::test
