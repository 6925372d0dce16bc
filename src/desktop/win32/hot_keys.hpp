// Global shortcuts through RegisterHotKey on the shell's hidden window.
// Internal to src/desktop.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "desktop/facilities.hpp"

namespace lv::desktop::win32 {

class Win32Backend;

inline constexpr const char* kShortcutTaken = "the keys are already taken by another program";

class HotKeys final : public GlobalShortcut {
 public:
  HotKeys(Win32Backend& backend, ShortcutHandler handler) : backend_(backend), handler_(std::move(handler)) {}
  ~HotKeys() override;
  Status register_shortcut(const std::string& accelerator) override;

  // From the shell's window (main thread).
  void on_hot_key(int id);
  void on_timer(UINT_PTR timer);

 private:
  struct Key {
    std::string text;
    int id = 0;
    UINT virtual_key = 0;
    bool down = false;
  };
  Status add(const std::string& text, UINT modifiers, UINT virtual_key);
  void report(const Key& key, ShortcutState state);

  Win32Backend& backend_;
  ShortcutHandler handler_;
  std::vector<Key> keys_;  // main thread only
};

}  // namespace lv::desktop::win32
