// Permission manifests: what pages may be allowed to call, per facility of
// the shell and for the application's own commands. A capability names
// permissions and sets from them; resolving it gives the command grants.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace lv {

struct PermissionDefinition {
  std::string identifier;
  std::vector<std::string> allowed_commands;
  std::vector<std::string> denied_commands;
  std::optional<std::string> description;
  std::optional<std::vector<nlohmann::json>> allowed_scope;
  std::optional<std::vector<nlohmann::json>> denied_scope;
  std::optional<std::vector<std::string>> platforms;
  std::optional<std::uint32_t> version;
  friend bool operator==(const PermissionDefinition&, const PermissionDefinition&) = default;
};

struct PermissionSetDefinition {
  std::string identifier;
  std::string description;
  // Permission or set identifiers: alone for the same manifest, else
  // "<manifest key>:<identifier>" (as in "core:event:default").
  std::vector<std::string> members;
  friend bool operator==(const PermissionSetDefinition&, const PermissionSetDefinition&) = default;
};

struct PermissionManifest {
  // What a capability gets when it names the manifest's "default".
  std::optional<PermissionSetDefinition> default_set;
  std::map<std::string, PermissionDefinition> permissions;
  std::map<std::string, PermissionSetDefinition> permission_sets;
  std::optional<nlohmann::json> global_scope_schema;
};

// Manifest key → manifest. The application's key sorts before every
// facility's; a facility's key is its name ("core:event").
using PermissionManifests = std::map<std::string, PermissionManifest>;

inline constexpr std::string_view APP_MANIFEST_KEY = "__app-acl__";

// The application's manifest and those of the shell's facilities that pages
// can call: "core" (the core facilities' defaults), "core:event" and
// "core:window".
PermissionManifests make_permission_manifests();

}  // namespace lv
