/*
 * Classifies key events: a press counts as new unless the key is already held, and a release is a
 * repeat when a same-key, same-time press follows.
 */
#include "desktop/gtk/key_repeat.hpp"

namespace lv::desktop::gtk {

KeyChange key_change(const KeyEvent& event, bool down, const std::optional<KeyEvent>& next) {
  if (event.press) return down ? KeyChange::repeat : KeyChange::pressed;
  const bool repeated = next && next->press && next->keycode == event.keycode && next->time == event.time;
  return repeated ? KeyChange::repeat : KeyChange::released;
}

}  // namespace lv::desktop::gtk
