// The configuration record the shell is built from: the application's
// identity, where its pages come from, its bundle icons and the configuration
// of the deep-link and updater facilities. Windows and the tray are built in
// code and the command grants come as a resolved table, so the record names
// none of them.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace lv {

// How pages reach the shell's page-side bridge: directly, with no isolation
// frame between them (and no keys for one).
enum class PageBridgeMode { Plain };

struct ApplicationSettings {
  std::string product_name;
  std::string version;
  std::string identifier;
  // The folder the built-in pages are made from, relative to the configuration.
  std::string frontend_dist;
  // None: pages always come from the built-in page table.
  std::optional<std::string> dev_url;
  // Inputs of packaging; the running program never reads them.
  std::vector<std::string> bundle_icons;
  // No content-security policy for release or development builds.
  std::optional<std::string> content_security_policy;
  std::optional<std::string> dev_content_security_policy;
  // Serving local files to pages: off, with no allowed paths.
  bool local_file_protocol = false;
  std::vector<std::string> local_file_allowed_paths;
  PageBridgeMode page_bridge_mode = PageBridgeMode::Plain;
  bool freeze_prototype = false;
  // No global objects for the facilities' page interfaces.
  bool global_api = false;
  // Facility name → its configuration; objects keep their keys sorted.
  std::map<std::string, nlohmann::json, std::less<>> facilities;
};

ApplicationSettings make_app_settings();

}  // namespace lv
