/*
 * Converts the configuration layer's ApplicationContext into the shell's ShellContext. Identity,
 * built-in pages, icon and per-facility settings are copied across, and the permissions move into
 * one immutable PermissionData that the gate lambda shares, so every copy of the gate checks the
 * same data.
 */
#include "desktop/app_context.hpp"

#include <memory>

#include "config/gate.hpp"

namespace lv::desktop {

ShellContext shell_context(ApplicationContext context) {
  ShellContext out;
  out.product_name = context.settings.product_name;
  out.version = context.settings.version;
  out.identifier = context.settings.identifier;
  for (const auto& [path, bytes] : context.pages.entries()) out.pages.emplace(path, bytes);
  if (context.default_window_icon) {
    const auto& icon = *context.default_window_icon;
    out.default_window_icon = Image{icon.width, icon.height, icon.rgba};
  }
  out.facility_config = Json::object();
  for (const auto& [name, value] : context.settings.facilities) out.facility_config[name] = value;
  // The permissions are read-only from here on; the gate owns them.
  auto permissions = std::make_shared<const PermissionData>(std::move(context.permissions));
  out.gate = [permissions](const GateCall& call) -> Status {
    // Rebuilds the call in the configuration layer's own call and origin types; a remote origin
    // carries the page's URL, a local one none.
    lv::GateCall decision_call{call.command, call.window, call.webview,
                               call.origin.local ? lv::CallOrigin::local() : lv::CallOrigin::remote(call.origin.url)};
    auto admitted = check_command(*permissions, decision_call);
    if (!admitted) return admitted.error();
    return {};
  };
  return out;
}

}  // namespace lv::desktop
