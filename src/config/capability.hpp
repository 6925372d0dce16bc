// The capability declaration in grants/ and its resolution into grants: for
// each command a capability's permissions allow, one grant for the local
// (built-in) pages if it admits them, then one for each remote URL pattern in
// order, each with the capability's window and webview patterns.
#pragma once

#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.hpp"
#include "config/manifests.hpp"

namespace lv {

struct Capability {
  std::string identifier;
  std::string description;
  std::vector<std::string> windows;   // label patterns
  std::vector<std::string> webviews;  // label patterns
  bool local = false;                 // admits the built-in pages
  std::vector<std::string> remote_urls;  // URL patterns, in order
  // "id" names the application's manifest; "<manifest>:<id>" a facility's,
  // where id "default" is that manifest's default set.
  std::vector<std::string> permissions;
};

// Reads a declaration (JSON). Unknown keys are errors, so a misspelt one
// cannot silently grant less or more than it says.
Result<Capability> parse_capability(std::string_view json_text);

// The declaration grants/app.json as built into the program, with the
// build's ORIGIN and LOOPBACK_ORIGIN_PATTERN in its remote URLs.
std::string_view built_in_capability();

// One grant before its patterns are compiled. No remote pattern: local pages.
struct GrantDeclaration {
  std::optional<std::string> remote_pattern;
  std::vector<std::string> windows;
  std::vector<std::string> webviews;
  friend bool operator==(const GrantDeclaration&, const GrantDeclaration&) = default;
};

// Command name → its grants, by ascending name.
using DeclaredGrants = std::map<std::string, std::vector<GrantDeclaration>, std::less<>>;

struct ResolvedCapabilities {
  DeclaredGrants allowed;
  DeclaredGrants denied;
};

// A facility's command is listed as "plugin:" + the facility's name without
// its "core:" prefix + "|" + the command; an application command as itself.
// Fails on a reference to a manifest, permission or set that does not exist,
// and on a set that contains itself.
Result<ResolvedCapabilities> resolve_capabilities(std::span<const Capability> capabilities,
                                                  const PermissionManifests& manifests);

}  // namespace lv
