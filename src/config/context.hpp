// The application context: everything the shell is built from, made once at
// start-up on the configuration thread and read-only afterwards.
#pragma once

#include <optional>
#include <span>
#include <string>

#include "base/result.hpp"
#include "base/semver.hpp"
#include "config/grants.hpp"
#include "config/pages.hpp"
#include "config/settings.hpp"
#include "config/window_icon.hpp"

namespace lv {

struct PackageInfo {
  std::string name;
  SemVer version;
  std::string authors;      // empty
  std::string description;  // empty
  std::string package_name;
};

// In the order build_app_context makes its parts. The configuration names no
// other icons (the tray is built in code) and no global page scripts (pages
// use the shell's page-side bridge).
struct ApplicationContext {
  ApplicationSettings settings;
  PageTable pages;
  std::optional<RgbaImage> default_window_icon;
  PackageInfo package;
  PageBridgeMode page_bridge_mode = PageBridgeMode::Plain;
  PermissionData permissions;
};

// Takes a copy of `pages`. Fails only on an inconsistency of the program's own
// fixed data (a pattern or permission reference that does not compile); a
// missing icon is not a failure.
Result<ApplicationContext> build_app_context(std::span<const BuiltInPage> pages);

}  // namespace lv
