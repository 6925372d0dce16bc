// The tray icon and its menu. Handlers run on the main thread.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "base/result.hpp"
#include "desktop/app.hpp"
#include "desktop/geometry.hpp"
#include "desktop/image.hpp"

namespace lv::desktop {

struct MenuItem {
  std::string id;
  std::string label;
  bool enabled = true;
  std::optional<std::string> accelerator;  // shown beside the label
};

struct Separator {};

using MenuEntry = std::variant<MenuItem, Separator>;

struct Menu {
  std::vector<MenuEntry> entries;
};

// Refuses an empty id or an accelerator text that does not parse.
Result<MenuItem> make_menu_item(std::string id, std::string label, bool enabled,
                                std::optional<std::string> accelerator = std::nullopt);
// Refuses two items with one id.
Result<Menu> make_menu(std::vector<MenuEntry> entries);

enum class MouseButton { left, right, middle };
enum class ButtonState { pressed, released };

struct TrayIconEvent {
  enum class Kind { click, double_click, enter, move, leave };
  Kind kind = Kind::click;
  MouseButton button = MouseButton::left;   // click, double_click
  ButtonState state = ButtonState::released;  // click
  PhysicalPoint position;
};

struct MenuEvent {
  std::string id;
};

using MenuEventHandler = std::function<void(const AppHandle&, const MenuEvent&)>;
using TrayIconEventHandler = std::function<void(const AppHandle&, const TrayIconEvent&)>;

struct TraySettings {
  std::string id;
  std::optional<Image> icon;
  Menu menu;
  bool menu_on_left_click = true;  // the menu always opens on a right click
  MenuEventHandler on_menu_event;
  TrayIconEventHandler on_tray_icon_event;
};

class TrayIconBuilder {
 public:
  explicit TrayIconBuilder(std::string id);
  TrayIconBuilder& icon(Image image);
  TrayIconBuilder& menu(Menu menu);
  TrayIconBuilder& show_menu_on_left_click(bool on);
  TrayIconBuilder& on_menu_event(MenuEventHandler handler);
  TrayIconBuilder& on_tray_icon_event(TrayIconEventHandler handler);
  // Main thread. The shell keeps the icon until the process ends.
  Status build(const AppHandle& app);

  const TraySettings& settings() const { return settings_; }

 private:
  TraySettings settings_;
};

}  // namespace lv::desktop
