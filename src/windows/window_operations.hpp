// The two windows, "main" and "quick", and what the rest of the program does
// with them. Every operation runs on the main thread, finds its window by
// label afresh, does nothing when the window does not exist, and ignores the
// errors of the shell's window operations.
#pragma once

#include <optional>
#include <string>

#include "base/result.hpp"
#include "desktop/app.hpp"
#include "desktop/facilities.hpp"
#include "desktop/window.hpp"

namespace lv::windows {

inline constexpr const char* kMainWindow = "main";
inline constexpr const char* kQuickWindow = "quick";
inline constexpr const char* kQuickShownEvent = "quick-shown";

// The main window's top-frame script: sets window.__LARKVAULT_ORIGIN__ to
// `origin`, written as a double-quoted JavaScript string literal.
std::string origin_global_script(std::string_view origin);

// Built once each by the setup hook: main first, then quick.
Result<desktop::Window> build_main_window(const desktop::AppHandle& app);
Result<desktop::Window> build_quick_window(const desktop::AppHandle& app);

// Brings the main window to the front; first navigates it to the origin +
// `path` when `path` is a path of the origin ("/" or "/x", not "//x").
void show_main_window(const desktop::AppHandle& app, const std::optional<std::string>& path = std::nullopt);
// Places the quick window on the monitor under the cursor, shows and focuses
// it, and tells its page "quick-shown".
void show_quick_window(const desktop::AppHandle& app);
void hide_quick_window(const desktop::AppHandle& app);
void toggle_quick_window(const desktop::AppHandle& app);

// The global shortcut's handler: a key press toggles the quick window.
void quick_shortcut_handler(const desktop::AppHandle& app, const std::string& shortcut,
                            const desktop::ShortcutEvent& event);

// Window-event hooks: a close request hides instead of closing; the quick
// window also hides when it loses the focus, unless a biometric prompt took it.
void main_window_event_handler(const desktop::Window& main_window, const desktop::WindowEvent& event);
void quick_window_event_handler(const desktop::AppHandle& app, const desktop::WindowEvent& event);

}  // namespace lv::windows
