/*
 * Converts the application context into the shell's context. It copies the identity, the pages
 * (each with a media type derived from its path), the icon and the facility settings. It also
 * installs a gate closure that checks each page call against the permissions.
 */
#include "app/app_context.hpp"

#include <memory>

#include "config/gate.hpp"

namespace lv::app {

desktop::ShellContext shell_context(ApplicationContext context) {
  desktop::ShellContext out;
  out.product_name = context.settings.product_name;
  out.version = context.settings.version;
  out.identifier = context.settings.identifier;
  for (const auto& [path, bytes] : context.pages.entries())
    out.pages.emplace(path, desktop::LocalPage{bytes, std::string(page_media_type(path))});
  if (context.default_window_icon) {
    const auto& icon = *context.default_window_icon;
    out.default_window_icon = desktop::Image{icon.width, icon.height, icon.rgba};
  }
  out.facility_config = desktop::Json::object();
  for (const auto& [name, value] : context.settings.facilities) out.facility_config[name] = value;
  // The permissions are read-only from here on; the gate owns them.
  auto permissions = std::make_shared<const PermissionData>(std::move(context.permissions));
  // The closure shares ownership of the permissions, so they outlive this function. A local page's
  // call is checked with a local origin, any other with its URL. An admitted call yields its
  // command target.
  out.gate = [permissions](const desktop::GateCall& call) -> Result<CommandTarget> {
    const QueryOrigin origin = call.origin.local ? QueryOrigin::local() : QueryOrigin::remote(call.origin.url);
    auto admitted = check_command(*permissions, GrantQuery{call.command, call.window, call.webview, origin});
    if (!admitted) return admitted.error();
    return admitted->target;
  };
  return out;
}

}  // namespace lv::app
