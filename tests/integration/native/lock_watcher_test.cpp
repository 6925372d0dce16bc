#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "native/lock_watcher.hpp"
#include "support/linux/child_process.hpp"
#include "support/linux/private_bus.hpp"

namespace {

using lv::test::ChildProcess;
using lv::test::PrivateBus;
using namespace std::chrono_literals;

constexpr auto kPatience = 10s;  // a deadline for what must come, never a measurement
constexpr auto kQuiet = 300ms;   // how long we listen for what must not come

// A private system bus with logind, a private session bus with a screen
// saver, and the watcher started in a process of its own.
class LockWatcherOnDBus : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(system_bus_.address().empty());
    ASSERT_FALSE(session_bus_.address().empty());
    buses_ = {{"DBUS_SYSTEM_BUS_ADDRESS", system_bus_.address()},
              {"DBUS_SESSION_BUS_ADDRESS", session_bus_.address()},
              {"XDG_SESSION_ID", "\x7f"}};
  }

  // Sends one command to the fake services and waits until it has gone out.
  void send(ChildProcess& services, const char* command) {
    ASSERT_TRUE(services.write_line(command));
    ASSERT_EQ(services.read_line(kPatience), "sent") << command;
  }

  PrivateBus system_bus_, session_bus_;
  ChildProcess::Environment buses_;
};

TEST_F(LockWatcherOnDBus, SessionLockSleepAndScreenSaverEmitOnlyOnTheirLockingEdge) {
  ChildProcess services({LV_FAKE_SESSION_SERVICES}, buses_);
  ASSERT_EQ(services.read_line(kPatience), "ready");
  ChildProcess watcher({LV_LOCK_WATCHER_PROBE}, buses_);
  // The watcher asks logind for its session once its subscriptions are made.
  ASSERT_EQ(services.read_line(kPatience), "asked");

  // On the system bus, in order: nothing for the others, one for the lock.
  for (const char* quiet : {"unlock", "wake", "lock-other"}) send(services, quiet);
  send(services, "lock");
  EXPECT_EQ(watcher.read_line(kPatience), "lock-vault");
  send(services, "sleep");
  EXPECT_EQ(watcher.read_line(kPatience), "lock-vault");

  // On the session bus: the screen saver going on stands for the display turning off.
  send(services, "saver-off");
  send(services, "saver-on");
  EXPECT_EQ(watcher.read_line(kPatience), "lock-vault");

  // Each trigger emits again; nothing is merged.
  send(services, "lock");
  EXPECT_EQ(watcher.read_line(kPatience), "lock-vault");
  EXPECT_EQ(watcher.read_line(kQuiet), std::nullopt);
  EXPECT_EQ(watcher.read_error_line(kQuiet), std::nullopt) << "nothing on standard error when all is watched";
}

TEST_F(LockWatcherOnDBus, WithoutSessionOrScreenSaverOnlySleepLocks) {
  ChildProcess services({LV_FAKE_SESSION_SERVICES, "no-session"}, buses_);
  ASSERT_EQ(services.read_line(kPatience), "ready");
  ChildProcess watcher({LV_LOCK_WATCHER_PROBE}, {{"DBUS_SYSTEM_BUS_ADDRESS", system_bus_.address()},
                                                 {"DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/bus"},
                                                 {"DISPLAY", "\x7f"},
                                                 {"XDG_SESSION_ID", "\x7f"}});
  ASSERT_EQ(services.read_line(kPatience), "asked");
  EXPECT_EQ(watcher.read_error_line(kPatience), lv::native::kOnlySleepLocks);

  send(services, "lock");
  send(services, "sleep");
  EXPECT_EQ(watcher.read_line(kPatience), "lock-vault");
  EXPECT_EQ(watcher.read_line(kQuiet), std::nullopt) << "one for the sleep, none for the lock";
}

TEST_F(LockWatcherOnDBus, WithASystemBusButNoLogindSessionSleepAndScreenSaverStillLock) {
  ChildProcess services({LV_FAKE_SESSION_SERVICES, "no-session"}, buses_);
  ASSERT_EQ(services.read_line(kPatience), "ready");
  ChildProcess watcher({LV_LOCK_WATCHER_PROBE}, buses_);
  ASSERT_EQ(services.read_line(kPatience), "asked");
  EXPECT_EQ(watcher.read_error_line(kPatience),
            std::string(lv::native::kLockWatcherPrefix) +
                "session lock notifications unavailable: no logind session: not in a session");

  for (const char* command : {"lock", "sleep", "saver-on"}) send(services, command);
  EXPECT_EQ(watcher.read_line(kPatience), "lock-vault");
  EXPECT_EQ(watcher.read_line(kPatience), "lock-vault");
  EXPECT_EQ(watcher.read_line(kQuiet), std::nullopt) << "one for the sleep, one for the screen saver";
  EXPECT_EQ(watcher.read_error_line(kQuiet), std::nullopt);
}

// Before: without the system bus the watcher gave up, screen saver included.
TEST_F(LockWatcherOnDBus, WithoutASystemBusTheScreenSaverStillLocks) {
  ChildProcess services({LV_FAKE_SESSION_SERVICES}, buses_);
  ASSERT_EQ(services.read_line(kPatience), "ready");
  ChildProcess watcher({LV_LOCK_WATCHER_PROBE}, {{"DBUS_SYSTEM_BUS_ADDRESS", "unix:path=/nonexistent/system_bus"},
                                                 {"DBUS_SESSION_BUS_ADDRESS", session_bus_.address()}});
  // The lines come once the watcher's subscriptions are in force.
  for (const char* trigger : {"session lock", "sleep"}) {
    auto line = watcher.read_error_line(kPatience);
    ASSERT_TRUE(line.has_value()) << trigger;
    const std::string start = std::string(lv::native::kLockWatcherPrefix) + trigger + " notifications unavailable: ";
    EXPECT_EQ(line->rfind(start, 0), 0u) << *line;
    EXPECT_GT(line->size(), start.size()) << "the reason follows";
  }
  send(services, "saver-on");
  EXPECT_EQ(watcher.read_line(kPatience), "lock-vault");
}

TEST_F(LockWatcherOnDBus, WithoutEitherBusItSaysItIsUnavailable) {
  ChildProcess watcher({LV_LOCK_WATCHER_PROBE}, {{"DBUS_SYSTEM_BUS_ADDRESS", "unix:path=/nonexistent/system_bus"},
                                                 {"DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/bus"},
                                                 {"DISPLAY", "\x7f"}});
  auto line = watcher.read_error_line(kPatience);
  ASSERT_TRUE(line.has_value());
  EXPECT_EQ(line->rfind(lv::native::kLockWatcherUnavailable, 0), 0u) << *line;
  EXPECT_GT(line->size(), std::string(lv::native::kLockWatcherUnavailable).size()) << "the reason follows";
}

}  // namespace
