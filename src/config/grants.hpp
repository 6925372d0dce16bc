// The command grants the shell's gate consults: for each command the pages
// may call, which windows' pages from which origins may call it. Every label
// and URL pattern is compiled once, when the table is made.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "base/result.hpp"
#include "base/url_pattern.hpp"
#include "config/capability.hpp"
#include "config/label_pattern.hpp"

namespace lv {

// Pages of the shell's local origin: the built-in pages.
struct LocalPages {
  friend bool operator==(const LocalPages&, const LocalPages&) = default;
};
// Pages whose URL matches a URL pattern.
struct RemotePages {
  UrlPattern pattern;
};
using GrantOrigin = std::variant<LocalPages, RemotePages>;

struct CommandGrant {
  GrantOrigin origin;
  std::vector<LabelPattern> windows;
  std::vector<LabelPattern> webviews;
  std::optional<std::uint64_t> scope_key;  // absent in every grant here
};

// Command name → its grants in order, by ascending name.
using CommandGrants = std::map<std::string, std::vector<CommandGrant>, std::less<>>;

// Compiles every pattern; the first malformed one fails the whole table.
Result<CommandGrants> compile_grants(const DeclaredGrants& declared);

struct GrantTables {
  CommandGrants allowed;  // COMMAND_GRANTS
  CommandGrants denied;   // same shape; empty for this application
};

// The application's tables: grants/app.json resolved against the permission
// manifests and compiled.
Result<GrantTables> make_grant_tables(const PermissionManifests& manifests);

}  // namespace lv

namespace lv {

// What the shell's gate receives: the manifests (carried, never resolved
// again), the grant table, the denied table, the scope tables and whether the
// application has a manifest of its own.
struct PermissionData {
  PermissionManifests manifests;
  CommandGrants grants;
  CommandGrants denied;
  std::map<std::uint64_t, nlohmann::json> command_scopes;              // by scope key; empty
  std::map<std::string, nlohmann::json, std::less<>> global_scopes;  // by facility; empty
  bool has_app_manifest = false;
};

}  // namespace lv
