/*
 * Builds the application context from fixed data: settings, a copy of the pages, the optional
 * window icon, package data and permission tables resolved from the manifests. It fails only when
 * the version does not parse or the grant tables cannot be made.
 */
#include "config/context.hpp"

#include "config/constants.hpp"

namespace lv {

Result<ApplicationContext> build_app_context(std::span<const BuiltInPage> pages) {
  ApplicationSettings settings = make_app_settings();
  PageTable page_table(pages);
  std::optional<RgbaImage> icon = load_default_window_icon();

  auto version = parse_semver(APP_VERSION);
  if (!version) return make_error("the application version \"" + std::string(APP_VERSION) + "\": " + version.error().message);
  PackageInfo package{std::string(PRODUCT_NAME), std::move(*version), "", "", std::string(PACKAGE_NAME)};

  PermissionData permissions;
  permissions.manifests = make_permission_manifests();
  auto tables = make_grant_tables(permissions.manifests);
  if (!tables) return tables.error();
  permissions.grants = std::move(tables->allowed);
  permissions.denied = std::move(tables->denied);
  // check_command reads this flag to decide whether local pages may call application commands
  // without a grant.
  permissions.has_app_manifest = permissions.manifests.contains(std::string(APP_MANIFEST_KEY));

  return ApplicationContext{std::move(settings), std::move(page_table), std::move(icon), std::move(package),
                            PageBridgeMode::Plain, std::move(permissions)};
}

}  // namespace lv
