/*
 * Checks that key_change turns the X server's key events into one press and one release per
 * physical press, whether or not the server marks auto-repeat. reported replays a list of events
 * as the filter feeds them and writes out what the shortcut would report.
 */
#include "desktop/gtk/key_repeat.hpp"

#include <gtest/gtest.h>

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace lv::desktop::gtk {
namespace {

constexpr unsigned kShortcutKey = 33;
constexpr unsigned kOtherKey = 40;

// KeyEvent holds press-or-release, keycode and server time, in that order.
KeyEvent press(unsigned long time, unsigned keycode = kShortcutKey) { return {true, keycode, time}; }
KeyEvent release(unsigned long time, unsigned keycode = kShortcutKey) { return {false, keycode, time}; }

// What the shortcut on kShortcutKey reports for the events the server sends,
// fed as the X11 filter feeds them: each with the event queued behind it, a
// release only while the key is down.
std::string reported(const std::vector<KeyEvent>& events) {
  bool down = false;
  std::string out;
  for (std::size_t i = 0; i < events.size(); ++i) {
    const KeyEvent& event = events[i];
    // Other keys are skipped here, but they still serve as the next event for the shortcut's key.
    if (event.keycode != kShortcutKey || (!event.press && !down)) continue;
    const auto next = i + 1 < events.size() ? std::optional(events[i + 1]) : std::nullopt;
    const KeyChange change = key_change(event, down, next);
    if (change == KeyChange::repeat) continue;
    down = change == KeyChange::pressed;
    out += down ? "pressed " : "released ";
  }
  return out;
}

TEST(KeyRepeat, OnePhysicalPressIsOnePressAndOneRelease) {
  struct Case {
    const char* what;
    std::vector<KeyEvent> events;
    const char* reported;
  };
  // A release followed by a press of the same key at the same time is a repeat and is hidden, as
  // at 600 and 633. One millisecond apart, or another key at that moment, makes it a real release.
  const Case cases[] = {
      {"held, the server without detectable auto-repeat",
       {press(100), release(600), press(600), release(633), press(633), release(900)},
       "pressed released "},
      {"held, the server with detectable auto-repeat", {press(100), press(600), press(633), release(900)},
       "pressed released "},
      {"let go and pressed again at once: a different time",
       {press(100), release(180), press(181), release(260)},
       "pressed released pressed released "},
      {"let go with another key pressed at the same moment",
       {press(100), release(180), press(180, kOtherKey), release(200, kOtherKey)},
       "pressed released "},
      {"held while other keys come and go",
       {press(100), press(300, kOtherKey), release(600), press(600), release(620, kOtherKey), release(633),
        press(633), release(900)},
       "pressed released "},
  };
  for (const auto& c : cases) EXPECT_EQ(reported(c.events), c.reported) << c.what;
}

}  // namespace
}  // namespace lv::desktop::gtk
