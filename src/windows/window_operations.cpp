/*
 * Shows, hides and toggles the main and quick windows and reacts to their window events. Each
 * operation looks its window up by label, returns quietly when it is absent, and discards the
 * results of the window calls. Showing the quick window first places it on the monitor under the
 * cursor, falling back to the window's current monitor, then shows, focuses and emits the shown
 * event. Toggling and the shortcut handler choose show or hide from the visibility, and both event
 * handlers turn a close request into hiding.
 */
#include "windows/window_operations.hpp"

#include "base/url.hpp"
#include "config/constants.hpp"
#include "desktop/json.hpp"
#include "native/biometric_prompt_active.hpp"
#include "windows/placement.hpp"

namespace lv::windows {
namespace {

// A path of the origin: "/" alone, or "/" followed by anything but a second
// "/" (which would read as another host).
bool is_origin_path(const std::string& path) {
  // For example "/" and "/x?y" pass, while "", "x" and "//h" fail, so appending the path to the
  // origin cannot change its host.
  return !path.empty() && path[0] == '/' && (path.size() == 1 || path[1] != '/');
}

// Each lookup gives two levels of optional: the outer is empty when the query fails, the inner
// when no monitor is there; only a present monitor is returned.
std::optional<desktop::Monitor> monitor_for_quick_window(const desktop::Window& quick) {
  if (auto cursor = quick.cursor_position()) {
    if (auto monitor = quick.monitor_from_point(cursor->x, cursor->y); monitor && monitor->has_value()) {
      return **monitor;
    }
  }
  if (auto monitor = quick.current_monitor(); monitor && monitor->has_value()) return **monitor;
  return std::nullopt;
}

}  // namespace

void show_main_window(const desktop::AppHandle& app, const std::optional<std::string>& path) {
  const auto main = app.get_window(kMainWindow);
  if (!main) return;
  if (path && is_origin_path(*path)) {
    // When origin plus path does not parse, the navigation is skipped but the window is still
    // brought forward below.
    if (auto url = parse_url(std::string(ORIGIN) + *path)) {
      static_cast<void>(main->navigate(std::string(url->href())));
    }
  }
  static_cast<void>(main->unminimize());
  static_cast<void>(main->show());
  static_cast<void>(main->set_focus());
}

void show_quick_window(const desktop::AppHandle& app) {
  const auto quick = app.get_window(kQuickWindow);
  if (!quick) return;
  // Without a monitor or a computed position the window keeps wherever it was last.
  if (const auto monitor = monitor_for_quick_window(*quick)) {
    if (const auto position = quick_window_position(monitor->position.x, monitor->position.y, monitor->size.width,
                                                    monitor->size.height, monitor->scale_factor)) {
      static_cast<void>(quick->set_position({position->x, position->y}));
    }
  }
  static_cast<void>(quick->show());
  static_cast<void>(quick->set_focus());
  // The event is emitted only after show and focus have been asked for.
  static_cast<void>(app.emit_to(kQuickWindow, kQuickShownEvent, nullptr));
}

void hide_quick_window(const desktop::AppHandle& app) {
  const auto quick = app.get_window(kQuickWindow);
  if (!quick) return;
  // A failed question counts as not visible: nothing is hidden.
  if (const auto visible = quick->is_visible(); visible && *visible) static_cast<void>(quick->hide());
}

void toggle_quick_window(const desktop::AppHandle& app) {
  const auto quick = app.get_window(kQuickWindow);
  if (!quick) return;
  // An error from is_visible counts as hidden, so the toggle then shows the window.
  if (const auto visible = quick->is_visible(); visible && *visible) {
    hide_quick_window(app);
  } else {
    show_quick_window(app);
  }
}

void quick_shortcut_handler(const desktop::AppHandle& app, const std::string& /*shortcut*/,
                            const desktop::ShortcutEvent& event) {
  // Releases are ignored, so one press and release toggles exactly once.
  if (event.state == desktop::ShortcutState::pressed) toggle_quick_window(app);
}

void main_window_event_handler(const desktop::Window& main_window, const desktop::WindowEvent& event) {
  if (event.kind == desktop::WindowEventKind::close_requested) {
    // Preventing the close keeps the window in existence, so a later show_main_window still finds
    // it by label.
    event.prevent_close();
    static_cast<void>(main_window.hide());
  }
}

void quick_window_event_handler(const desktop::AppHandle& app, const desktop::WindowEvent& event) {
  switch (event.kind) {
    case desktop::WindowEventKind::close_requested:
      event.prevent_close();
      hide_quick_window(app);
      break;
    case desktop::WindowEventKind::focused:
      // A biometric prompt takes the focus while it is open: stay shown for it.
      if (!event.focused && !native::biometric_prompt_active.load()) hide_quick_window(app);
      break;
    default:
      break;
  }
}

}  // namespace lv::windows
