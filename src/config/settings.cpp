/*
 * Fills the application settings from build constants and fixed values; every field not set here
 * keeps its default from the struct.
 */
#include "config/settings.hpp"

#include "config/constants.hpp"

namespace lv {

ApplicationSettings make_app_settings() {
  ApplicationSettings settings;
  settings.product_name = PRODUCT_NAME;
  settings.version = APP_VERSION;
  settings.identifier = APP_IDENTIFIER;
  settings.frontend_dist = FRONTEND_DIST;
  settings.bundle_icons = {"icons/32x32.png", "icons/128x128.png", "icons/128x128@2x.png", "icons/icon.icns",
                           "icons/icon.ico"};
  using json = nlohmann::json;
  // Gives "deep-link" the object {"desktop": {"schemes": [DEEP_LINK_SCHEME]}}.
  settings.facilities.emplace("deep-link", json{{"desktop", {{"schemes", json::array({DEEP_LINK_SCHEME})}}}});
  // The updater object has three keys: endpoints as a one-element array, pubkey, and windows
  // holding installMode.
  settings.facilities.emplace("updater", json{
                                             {"endpoints", json::array({UPDATE_ENDPOINT})},
                                             {"pubkey", UPDATER_PUBKEY},
                                             {"windows", {{"installMode", "passive"}}},
                                         });
  return settings;
}

}  // namespace lv
