// The notification-area icon and its popup menu. Internal to src/desktop.
#pragma once

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "base/result.hpp"
#include "desktop/tray.hpp"

namespace lv::desktop::win32 {

class Win32Backend;

// Appends the menu's entries to `popup`: item n (from 1) is the command n,
// and its id goes to item_ids[n - 1]. A refused entry gives its error.
Status append_menu_entries(HMENU popup, const Menu& menu, std::vector<std::string>& item_ids);

class Tray {
 public:
  static Result<std::unique_ptr<Tray>> create(Win32Backend& backend, TraySettings settings);
  ~Tray();
  Tray(const Tray&) = delete;
  Tray& operator=(const Tray&) = delete;

  // The icon's callback message (main thread).
  void on_message(WPARAM wparam, LPARAM lparam);
  // Puts the icon back after the taskbar restarted.
  void add_again();

 private:
  Tray(Win32Backend& backend, TraySettings settings) : backend_(backend), settings_(std::move(settings)) {}
  bool add();
  void click(TrayIconEvent::Kind kind, MouseButton button, ButtonState state, POINT at);
  void show_menu(POINT at);

  Win32Backend& backend_;
  TraySettings settings_;
  HMENU menu_ = nullptr;
  HICON icon_ = nullptr;
  std::vector<std::string> item_ids_;  // menu command n is item_ids_[n - 1]
};

}  // namespace lv::desktop::win32
