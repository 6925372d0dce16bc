// Windows repeats a held hot key unless MOD_NOREPEAT is honoured (Wine
// ignores it): a press counts once, and its release is found by watching the
// key until it comes up, since Windows reports no release of a hot key.
#include "desktop/win32/hot_keys.hpp"

#include <optional>

#include "base/win/text.hpp"
#include "desktop/accelerator.hpp"
#include "desktop/win32/win32_backend.hpp"

namespace lv::desktop::win32 {
namespace {

// Interval of the timer that watches a pressed key for its release, about 33 checks a second.
constexpr UINT kReleasePollMs = 30;

// A single uppercase letter or digit is its own virtual-key code, "F5" gives VK_F1 + 5 - 1, that
// is VK_F5, and the named keys come from the table; anything else, lowercase letters included,
// gives nullopt.
std::optional<UINT> virtual_key_of(const std::string& key) {
  if (key.size() == 1 && ((key[0] >= 'A' && key[0] <= 'Z') || (key[0] >= '0' && key[0] <= '9')))
    return static_cast<UINT>(key[0]);
  if (key.size() >= 2 && key[0] == 'F') return static_cast<UINT>(VK_F1 + std::stoi(key.substr(1)) - 1);
  static const std::pair<const char*, UINT> kNamed[] = {
      {"Space", VK_SPACE},   {"Enter", VK_RETURN},   {"Tab", VK_TAB},       {"Escape", VK_ESCAPE},
      {"Backspace", VK_BACK}, {"Delete", VK_DELETE}, {"Insert", VK_INSERT}, {"Home", VK_HOME},
      {"End", VK_END},       {"PageUp", VK_PRIOR},   {"PageDown", VK_NEXT}, {"Up", VK_UP},
      {"Down", VK_DOWN},     {"Left", VK_LEFT},      {"Right", VK_RIGHT},
  };
  for (const auto& [name, vk] : kNamed)
    if (key == name) return vk;
  return std::nullopt;
}

UINT hot_key_modifiers(unsigned m) {
  // MOD_NOREPEAT is always asked for; ctrl plus shift, for example, gives MOD_NOREPEAT |
  // MOD_CONTROL | MOD_SHIFT.
  UINT out = MOD_NOREPEAT;
  if (m & Accelerator::ctrl) out |= MOD_CONTROL;
  if (m & Accelerator::alt) out |= MOD_ALT;
  if (m & Accelerator::shift) out |= MOD_SHIFT;
  if (m & Accelerator::super) out |= MOD_WIN;
  return out;
}

}  // namespace

HotKeys::~HotKeys() {
  // Each registered key is unregistered and its release timer killed, whether or not the key is
  // held.
  for (const auto& key : keys_) {
    UnregisterHotKey(backend_.message_window(), key.id);
    KillTimer(backend_.message_window(), static_cast<UINT_PTR>(key.id));
  }
}

Status HotKeys::register_shortcut(const std::string& text) {
  auto acc = parse_accelerator(text);
  if (!acc) return acc.error();
  auto vk = virtual_key_of(acc->key);
  if (!vk) return make_error("the key " + acc->key + " is not on this keyboard");
  const UINT modifiers = hot_key_modifiers(acc->modifiers);
  // Parsing happens on the caller's thread; add touches keys_, so it runs on the main thread, with
  // a kMainThreadGone error as the call's other outcome.
  return backend_.main_thread().call<Status>([&]() -> Status { return add(text, modifiers, *vk); },
                                       make_error(kMainThreadGone));
}

Status HotKeys::add(const std::string& text, UINT modifiers, UINT virtual_key) {
  // Ids start at 1 and follow the count of registered keys; a failed registration adds no key, so
  // the next attempt reuses the same id.
  const int id = static_cast<int>(keys_.size()) + 1;
  if (!RegisterHotKey(backend_.message_window(), id, modifiers, virtual_key)) {
    const DWORD code = GetLastError();
    if (code == ERROR_HOTKEY_ALREADY_REGISTERED) return make_error(kShortcutTaken);
    return make_error(error_message(code));
  }
  keys_.push_back({text, id, virtual_key, false});
  return {};
}

void HotKeys::on_hot_key(int id) {
  for (auto& key : keys_) {
    // A repeated hot-key message while the key is still down is ignored, so holding the keys
    // reports one press.
    if (key.id != id || key.down) continue;
    key.down = true;
    // The timer's id is the key's id, which is how on_timer finds the key again.
    SetTimer(backend_.message_window(), static_cast<UINT_PTR>(key.id), kReleasePollMs, nullptr);
    return report(key, ShortcutState::pressed);
  }
}

void HotKeys::on_timer(UINT_PTR timer) {
  for (auto& key : keys_) {
    if (static_cast<UINT_PTR>(key.id) != timer || !key.down) continue;
    // The high bit set means the key is still down, so polling goes on.
    if (GetAsyncKeyState(static_cast<int>(key.virtual_key)) & 0x8000) return;
    key.down = false;
    KillTimer(backend_.message_window(), timer);
    return report(key, ShortcutState::released);
  }
}

void HotKeys::report(const Key& key, ShortcutState state) {
  // A copy, and the callers stop looking at keys_ after this: the handler
  // may register further shortcuts.
  const Key copy = key;
  if (handler_) handler_(backend_.app(), copy.text, ShortcutEvent{static_cast<std::uint32_t>(copy.id), state});
}

}  // namespace lv::desktop::win32
