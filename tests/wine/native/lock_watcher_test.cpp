/*
 * Tests the process-wide lock watcher by sending its hidden window session, power and display
 * messages and counting how often the emit callback runs. It also tests the helper that registers
 * for those notifications. Each test starts the watcher through the public entry point and finds
 * this process's window by class and name. It then compares the shared `emitted` counter before
 * and after each message. A second start is expected to keep the first watcher, so every test in
 * the process talks to the same window and callback, and counts are always taken as differences.
 */
#include <windows.h>
#include <wtsapi32.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <memory>
#include <vector>

#include "native/lock_watcher.hpp"
#include "native/win/lock_watcher.hpp"

namespace {

using namespace lv::native::win;

// Incremented by the first started watcher's callback and never reset. Later starts keep that
// first callback, so tests read deltas rather than absolute values.
std::atomic<int> emitted{0};

// This process's watcher window (other test processes have their own).
HWND watcher_window() {
  // Polls every 10 ms for about 5 seconds, so a window that appears after start returns is still
  // found. It gives nullptr once time runs out.
  for (int waited = 0; waited < 5000; waited += 10) {
    HWND window = nullptr;
    // Passing the previous match as the child-after argument walks every top-level window with
    // this class and name. A window owned by another process is skipped instead of ending the
    // search.
    while ((window = FindWindowExW(nullptr, window, kLockWindowClass, kLockWindowName)) != nullptr) {
      DWORD process = 0;
      GetWindowThreadProcessId(window, &process);
      if (process == GetCurrentProcessId()) return window;
    }
    Sleep(10);
  }
  return nullptr;
}

HWND started_watcher() {
  lv::native::start_system_lock_watcher([] { ++emitted; });
  return watcher_window();
}

// The SDK struct's Data array holds a single byte. `rest` adds three more, so the four-byte DWORD
// copied into Data by display_state stays inside this object.
struct DisplayState {
  POWERBROADCAST_SETTING setting;
  BYTE rest[3];  // Data holds a whole DWORD
};

// Builds a PBT_POWERSETTINGCHANGE payload for `setting` carrying `value`. With kDisplayState, the
// table below treats 0 as off, 1 as on and 2 as dimmed.
DisplayState display_state(DWORD value, const GUID& setting) {
  DisplayState state{};
  state.setting.PowerSetting = setting;
  state.setting.DataLength = sizeof(DWORD);
  std::memcpy(state.setting.Data, &value, sizeof value);
  return state;
}

// kDisplayState is the setting whose value 0 must emit. kOtherSetting is any other setting, used
// to show that a 0 from it does not emit.
constexpr GUID kDisplayState = {0x6FE69556, 0x704A, 0x47A0, {0x8F, 0x24, 0xC2, 0x8D, 0x93, 0x6F, 0xDA, 0x47}};
constexpr GUID kOtherSetting = {0x02731015, 0x4510, 0x4526, {0x99, 0xE6, 0xE5, 0xA1, 0x7E, 0xBD, 0x1A, 0xEA}};

TEST(LockWatcher, EmitsForExactlyTheThreeTriggers) {
  HWND window = started_watcher();
  ASSERT_NE(window, nullptr);
  DisplayState off = display_state(0, kDisplayState), on = display_state(1, kDisplayState),
               dimmed = display_state(2, kDisplayState), other = display_state(0, kOtherSetting);
  struct Message {
    const char* what;
    UINT message;
    WPARAM wparam;
    LPARAM lparam;
    int emits;
  };
  // Each row gives a message, its wparam and lparam, and the emits expected. Only session lock,
  // suspend and display-off emit, once each. The resume row and the unrelated-message row reuse
  // the session-lock wparam value, checking that the watcher looks at the message type and not at
  // wparam alone.
  const Message messages[] = {
      {"session lock", WM_WTSSESSION_CHANGE, WTS_SESSION_LOCK, 0, 1},
      {"session unlock", WM_WTSSESSION_CHANGE, WTS_SESSION_UNLOCK, 0, 0},
      {"logon", WM_WTSSESSION_CHANGE, WTS_SESSION_LOGON, 0, 0},
      {"remote disconnect", WM_WTSSESSION_CHANGE, WTS_REMOTE_DISCONNECT, 0, 0},
      {"suspend", WM_POWERBROADCAST, PBT_APMSUSPEND, 0, 1},
      {"resume (7, the session-lock code elsewhere)", WM_POWERBROADCAST, PBT_APMRESUMESUSPEND, 0, 0},
      {"automatic resume", WM_POWERBROADCAST, PBT_APMRESUMEAUTOMATIC, 0, 0},
      {"display off", WM_POWERBROADCAST, PBT_POWERSETTINGCHANGE, reinterpret_cast<LPARAM>(&off), 1},
      {"display on", WM_POWERBROADCAST, PBT_POWERSETTINGCHANGE, reinterpret_cast<LPARAM>(&on), 0},
      {"display dimmed", WM_POWERBROADCAST, PBT_POWERSETTINGCHANGE, reinterpret_cast<LPARAM>(&dimmed), 0},
      {"another power setting at 0", WM_POWERBROADCAST, PBT_POWERSETTINGCHANGE, reinterpret_cast<LPARAM>(&other), 0},
      {"power setting change without a setting", WM_POWERBROADCAST, PBT_POWERSETTINGCHANGE, 0, 0},
      {"an unrelated message", WM_USER + 7, WTS_SESSION_LOCK, 0, 0},
  };
  for (const Message& m : messages) {
    const int before = emitted.load();
    // SendMessageW returns only after the window procedure has handled the message, so the counter
    // can be read straight away.
    SendMessageW(window, m.message, m.wparam, m.lparam);
    EXPECT_EQ(emitted.load() - before, m.emits) << m.what;
  }
}

TEST(LockWatcher, EveryTriggerEmitsWithoutMerging) {
  HWND window = started_watcher();
  ASSERT_NE(window, nullptr);
  DisplayState off = display_state(0, kDisplayState);
  const int before = emitted.load();
  SendMessageW(window, WM_WTSSESSION_CHANGE, WTS_SESSION_LOCK, 0);
  SendMessageW(window, WM_POWERBROADCAST, PBT_POWERSETTINGCHANGE, reinterpret_cast<LPARAM>(&off));
  SendMessageW(window, WM_POWERBROADCAST, PBT_APMSUSPEND, 0);
  // Two session locks in a row still emit twice: repeated or mixed triggers are not merged.
  SendMessageW(window, WM_WTSSESSION_CHANGE, WTS_SESSION_LOCK, 0);
  EXPECT_EQ(emitted.load() - before, 4);
}

TEST(LockWatcher, ASecondStartDoesNothingAndReleasesItsHandle) {
  HWND window = started_watcher();
  ASSERT_NE(window, nullptr);
  auto second_handle = std::make_shared<int>(0);
  lv::native::start_system_lock_watcher([second_handle] { ++*second_handle; });
  // A use count of 1 means the second start dropped its copy of the lambda, and with it the
  // captured shared_ptr, before returning.
  EXPECT_EQ(second_handle.use_count(), 1) << "the second handle is released";

  const int before = emitted.load();
  SendMessageW(window, WM_WTSSESSION_CHANGE, WTS_SESSION_LOCK, 0);
  EXPECT_EQ(emitted.load() - before, 1);
  EXPECT_EQ(*second_handle, 0);

  // Counts this process's watcher windows to show that the second start created no window of its
  // own.
  int windows = 0;
  HWND found = nullptr;
  while ((found = FindWindowExW(nullptr, found, kLockWindowClass, kLockWindowName)) != nullptr) {
    DWORD process = 0;
    GetWindowThreadProcessId(found, &process);
    if (process == GetCurrentProcessId()) ++windows;
  }
  EXPECT_EQ(windows, 1);
  EXPECT_FALSE(IsWindowVisible(window));
}

struct RegistrationCase {
  const char* name;
  bool display_state;
  // This is the 1-based attempt at which session registration succeeds.
  int session_succeeds_at;  // 0: never
  bool answer;
  int session_attempts;
  std::vector<DWORD> sleeps;
};

class LockRegistration : public testing::TestWithParam<RegistrationCase> {};

TEST_P(LockRegistration, RetriesTheSessionRegistrationAndAnswersFalseOnlyWhenBothFail) {
  const auto& c = GetParam();
  int session_attempts = 0, display_attempts = 0;
  std::vector<DWORD> sleeps;
  // The three callables stand in for display-state registration, session registration and
  // sleeping. The expected cases show display tried once and session tried up to 10 times,
  // stopping at the first success, with a 500 ms sleep between attempts. For example, success at
  // attempt 5 records 4 sleeps, 2 seconds in all. The answer is false only when both registrations
  // fail.
  const bool answer = register_lock_notifications(LockRegistrationCalls{
      [&] { return ++display_attempts, c.display_state; },
      [&] { return ++session_attempts == c.session_succeeds_at; },
      [&](DWORD ms) { sleeps.push_back(ms); },
  });
  EXPECT_EQ(answer, c.answer);
  EXPECT_EQ(display_attempts, 1);
  EXPECT_EQ(session_attempts, c.session_attempts);
  EXPECT_EQ(sleeps, c.sleeps);
}

INSTANTIATE_TEST_SUITE_P(
    Roads, LockRegistration,
    testing::Values(
        RegistrationCase{"BothAtOnce", true, 1, true, 1, {}},
        RegistrationCase{"SessionAfterTwoSeconds", true, 5, true, 5, std::vector<DWORD>(4, 500)},
        RegistrationCase{"SessionAtTheLastAttempt", false, 10, true, 10, std::vector<DWORD>(9, 500)},
        RegistrationCase{"OnlyDisplayState", true, 0, true, 10, std::vector<DWORD>(9, 500)},
        RegistrationCase{"Neither", false, 0, false, 10, std::vector<DWORD>(9, 500)}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

}  // namespace
