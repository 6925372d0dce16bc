/*
 * Builds the tray icon with its four-item menu and routes its events. Menu clicks go by item id to
 * handle_menu_event, and left-button releases on the icon show the main window.
 */
#include "menu/tray.hpp"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "i18n/localized_text.hpp"
#include "windows/window_operations.hpp"

namespace lv::menu {
namespace {

// The item's id is also its text key, so its label is that id's localized text.
Result<desktop::MenuItem> item(const char* id, std::optional<std::string> accelerator = std::nullopt) {
  return desktop::make_menu_item(id, std::string(i18n::localized_text(id)), true, std::move(accelerator));
}

}  // namespace

// Each item is built in turn, and the first failure is returned before any tray exists.
Status build_tray(const desktop::AppHandle& app) {
  auto open = item("open");
  if (!open) return open.error();
  auto search = item("search", kQuickShortcut);
  if (!search) return search.error();
  auto lock = item("lock");
  if (!lock) return lock.error();
  auto quit = item("quit");
  if (!quit) return quit.error();
  auto menu = desktop::make_menu({*std::move(open), *std::move(search), *std::move(lock), desktop::Separator{},
                                  *std::move(quit)});
  if (!menu) return menu.error();

  desktop::TrayIconBuilder tray(kTrayId);
  const auto& icon = app.default_window_icon();
  if (!icon) {
    std::fputs("app icon\n", stderr);
    std::exit(101);
  }
  // Left click is kept from opening the menu so that tray_icon_event_closure can show the main
  // window instead.
  return tray.icon(*icon)
      .menu(*std::move(menu))
      .on_menu_event(menu_event_closure)
      .show_menu_on_left_click(false)
      .on_tray_icon_event(tray_icon_event_closure)
      .build(app);
}

void handle_menu_event(const desktop::AppHandle& app, std::string_view id) {
  if (id == "open") {
    windows::show_main_window(app);
  } else if (id == "search") {
    windows::toggle_quick_window(app);
  } else if (id == "lock") {
    // The emit result is discarded, so a failed lock event is not reported.
    static_cast<void>(app.emit(kLockVaultEvent, nullptr));
  } else if (id == "quit") {
    app.exit(0);
  }
}

void menu_event_closure(const desktop::AppHandle& app, const desktop::MenuEvent& event) {
  handle_menu_event(app, event.id);
}

void tray_icon_event_closure(const desktop::AppHandle& app, const desktop::TrayIconEvent& event) {
  // Only a released left click shows the window; presses and other buttons are ignored.
  if (event.kind == desktop::TrayIconEvent::Kind::click && event.button == desktop::MouseButton::left &&
      event.state == desktop::ButtonState::released) {
    windows::show_main_window(app);
  }
}

}  // namespace lv::menu
