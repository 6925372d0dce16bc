// Telling a shortcut key's new press and real release from the X server's
// auto-repeat of a held key. Plain data in, so the decision can be tested
// without a server; global_shortcut_x11.cpp feeds it the events it sees.
#pragma once

#include <optional>

namespace lv::desktop::gtk {

struct KeyEvent {
  bool press = false;  // otherwise a release
  unsigned keycode = 0;
  unsigned long time = 0;  // the server's timestamp, in milliseconds
};

enum class KeyChange {
  pressed,
  released,
  repeat,  // the key is still held: nothing to report
};

// What `event` means for a key that is (`down`) or is not held, given the
// event already queued behind it, if any (only a release needs it). With
// detectable auto-repeat a held key repeats as presses only; without it, as a
// release and a press of the same key at the same time, sent together.
KeyChange key_change(const KeyEvent& event, bool down, const std::optional<KeyEvent>& next);

}  // namespace lv::desktop::gtk
