/*
 * Compiles declared grants into the gate's tables. make_grant_tables parses the built-in
 * capability, resolves it against the manifests and passes both resolved maps to compile_grants.
 * compile_grants turns each declaration's URL and label texts into compiled patterns, keeping
 * command and grant order.
 */
#include "config/grants.hpp"

namespace lv {

namespace {

Result<std::vector<LabelPattern>> compile_labels(const std::vector<std::string>& texts) {
  std::vector<LabelPattern> patterns;
  for (const auto& text : texts) {
    auto pattern = LabelPattern::compile(text);
    if (!pattern) return pattern.error();
    patterns.push_back(std::move(*pattern));
  }
  return patterns;
}

}  // namespace

Result<CommandGrants> compile_grants(const DeclaredGrants& declared) {
  CommandGrants table;
  for (const auto& [command, declarations] : declared) {
    std::vector<CommandGrant> grants;
    for (const auto& declaration : declarations) {
      GrantOrigin origin = LocalPages{};
      // A declaration without a remote pattern keeps the local-pages origin set just above.
      if (declaration.remote_pattern) {
        auto pattern = UrlPattern::compile(*declaration.remote_pattern);
        if (!pattern) return pattern.error();
        origin = RemotePages{std::move(*pattern)};
      }
      auto windows = compile_labels(declaration.windows);
      if (!windows) return windows.error();
      auto webviews = compile_labels(declaration.webviews);
      if (!webviews) return webviews.error();
      // scope_key stays empty because no declaration carries a scope.
      grants.push_back({std::move(origin), std::move(*windows), std::move(*webviews), std::nullopt});
    }
    table.emplace(command, std::move(grants));
  }
  return table;
}

Result<GrantTables> make_grant_tables(const PermissionManifests& manifests) {
  auto capability = parse_capability(built_in_capability());
  if (!capability) return capability.error();
  // The single built-in capability is passed as a one-element span.
  auto resolved = resolve_capabilities(std::span(&*capability, 1), manifests);
  if (!resolved) return resolved.error();
  auto allowed = compile_grants(resolved->allowed);
  if (!allowed) return allowed.error();
  auto denied = compile_grants(resolved->denied);
  if (!denied) return denied.error();
  return GrantTables{std::move(*allowed), std::move(*denied)};
}

}  // namespace lv
