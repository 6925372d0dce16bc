/*
 * Builds the permission manifests in code: the application's, with an allow and a deny permission
 * per command plus a set of all the allows, and three manifests for shell facilities. Identifiers
 * come from permission_id, so a command and its permission names agree; maps are keyed by
 * identifier, and emplace keeps the first entry for a repeated key.
 */
#include "config/manifests.hpp"

#include <array>
#include <initializer_list>

namespace lv {

namespace {

// The application's commands, in the order of its "allow-app-commands" set.
constexpr std::array<std::string_view, 11> APP_COMMANDS = {
    "biometric_status", "biometric_authenticate", "copy_secret", "start_oauth",
    "take_oauth_verifier", "open_external", "hide_quick", "show_quick",
    "show_main", "autostart_enabled", "set_autostart",
};

// "allow-" / "deny-" followed by the command with "_" turned into "-".
std::string permission_id(std::string_view prefix, std::string_view command) {
  // ("allow-", "copy_secret") gives "allow-copy-secret"; the grant lists keep the command's
  // underscores.
  std::string id(prefix);
  for (char c : command) id += c == '_' ? '-' : c;
  return id;
}

// One "allow-" and one "deny-" permission for each command, nothing else set.
void add_command_pairs(PermissionManifest& manifest, std::initializer_list<std::string_view> commands) {
  for (auto command : commands) {
    for (auto [prefix, allows] : {std::pair{"allow-", true}, std::pair{"deny-", false}}) {
      PermissionDefinition permission;
      permission.identifier = permission_id(prefix, command);
      (allows ? permission.allowed_commands : permission.denied_commands).emplace_back(command);
      manifest.permissions.emplace(permission.identifier, std::move(permission));
    }
  }
}

PermissionSetDefinition default_set(std::vector<std::string> members) {
  // The set gets an empty description and keeps its members in the given order.
  return {"default", "", std::move(members)};
}

PermissionManifest app_manifest() {
  PermissionManifest manifest;
  // The application manifest gets no default_set; this set holds the 11 allow permissions in
  // APP_COMMANDS order.
  PermissionSetDefinition all{"allow-app-commands", "", {}};
  for (auto command : APP_COMMANDS) {
    add_command_pairs(manifest, {command});
    all.members.push_back(permission_id("allow-", command));
  }
  manifest.permission_sets.emplace(all.identifier, std::move(all));
  return manifest;
}

}  // namespace

PermissionManifests make_permission_manifests() {
  PermissionManifests manifests;
  manifests.emplace(std::string(APP_MANIFEST_KEY), app_manifest());

  PermissionManifest core;
  // The core manifest defines no permissions; its default only names the two facility defaults by
  // qualified name.
  core.default_set = default_set({"core:event:default", "core:window:default"});
  manifests.emplace("core", std::move(core));

  PermissionManifest event;
  add_command_pairs(event, {"emit", "emit_to", "listen", "unlisten"});
  // The default set holds all four allow permissions; the deny permissions are named by no set
  // here.
  event.default_set = default_set({"allow-listen", "allow-unlisten", "allow-emit", "allow-emit-to"});
  manifests.emplace("core:event", std::move(event));

  // Dragging is granted on its own; the window facility's default grants nothing.
  PermissionManifest window;
  add_command_pairs(window, {"start_dragging"});
  // An empty default set, so naming "core:window:default" adds no permission.
  window.default_set = default_set({});
  manifests.emplace("core:window", std::move(window));
  return manifests;
}

}  // namespace lv
