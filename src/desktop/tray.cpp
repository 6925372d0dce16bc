/*
 * Checks tray menus before they reach the shell: items need an id and an accelerator that parses,
 * menus need distinct item ids, and TrayIconBuilder gathers TraySettings through chained setters
 * until build hands them to the backend.
 */
#include "desktop/tray.hpp"

#include <set>

#include "desktop/accelerator.hpp"
#include "desktop/core.hpp"

namespace lv::desktop {

Result<MenuItem> make_menu_item(std::string id, std::string label, bool enabled,
                                std::optional<std::string> accelerator) {
  if (id.empty()) return make_error("a menu item needs an id");
  if (accelerator) {
    // The parse only vets the text; the item keeps the accelerator as it was written.
    auto parsed = parse_accelerator(*accelerator);
    if (!parsed) return parsed.error();
  }
  return MenuItem{std::move(id), std::move(label), enabled, std::move(accelerator)};
}

Result<Menu> make_menu(std::vector<MenuEntry> entries) {
  std::set<std::string> ids;
  // Separators carry no id and are skipped; for the entries "a", a separator, "a", the second "a"
  // fails the insert and the menu is refused.
  for (const auto& e : entries) {
    if (const auto* item = std::get_if<MenuItem>(&e)) {
      if (!ids.insert(item->id).second) return make_error("two menu items with the id \"" + item->id + "\"");
    }
  }
  return Menu{std::move(entries)};
}

TrayIconBuilder::TrayIconBuilder(std::string id) { settings_.id = std::move(id); }
TrayIconBuilder& TrayIconBuilder::icon(Image image) {
  settings_.icon = std::move(image);
  return *this;
}
TrayIconBuilder& TrayIconBuilder::menu(Menu menu) {
  settings_.menu = std::move(menu);
  return *this;
}
TrayIconBuilder& TrayIconBuilder::show_menu_on_left_click(bool on) {
  settings_.menu_on_left_click = on;
  return *this;
}
TrayIconBuilder& TrayIconBuilder::on_menu_event(MenuEventHandler handler) {
  settings_.on_menu_event = std::move(handler);
  return *this;
}
TrayIconBuilder& TrayIconBuilder::on_tray_icon_event(TrayIconEventHandler handler) {
  settings_.on_tray_icon_event = std::move(handler);
  return *this;
}

Status TrayIconBuilder::build(const AppHandle& app) {
  // The constructor takes any string, so an empty id is caught only here, before the backend is
  // reached.
  if (settings_.id.empty()) return make_error("a tray icon needs an id");
  return app.core()->backend().create_tray(settings_);
}

}  // namespace lv::desktop
