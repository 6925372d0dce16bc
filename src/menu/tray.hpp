// The tray icon and its menu: a left click brings the main window back, a
// right click opens the menu (open, search, lock, quit).
#pragma once

#include <string_view>

#include "base/result.hpp"
#include "desktop/app.hpp"
#include "desktop/tray.hpp"

namespace lv::menu {

inline constexpr const char* kTrayId = "larkvault";
inline constexpr const char* kLockVaultEvent = "lock-vault";
// Shown beside "search": the global shortcut's key combination.
inline constexpr const char* kQuickShortcut = "CmdOrCtrl+Alt+P";

// Builds the menu (labels in the user's language, taken once) and the icon.
// Without a default window icon the process stops ("app icon", exit code 101).
Status build_tray(const desktop::AppHandle& app);

// Carries out the menu item `id`; an unknown id does nothing.
void handle_menu_event(const desktop::AppHandle& app, std::string_view id);

void menu_event_closure(const desktop::AppHandle& app, const desktop::MenuEvent& event);
void tray_icon_event_closure(const desktop::AppHandle& app, const desktop::TrayIconEvent& event);

}  // namespace lv::menu
