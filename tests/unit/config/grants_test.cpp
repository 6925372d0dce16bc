/*
 * Tests the path from a capability declaration to compiled grant tables. parse_capability reads
 * JSON text, and resolve_capabilities expands permission identifiers and sets through the
 * permission manifests into allowed and denied maps from command name to grant declarations.
 * make_grant_tables and compile_grants then compile those declarations into grants with origin,
 * window and webview patterns. The tests pin the application's own table, the naming of facility
 * commands, set expansion, and the failures for malformed input, self-containing sets and patterns
 * that do not compile.
 */
#include "config/grants.hpp"

#include <gtest/gtest.h>

#include "config/capability.hpp"
#include "config/constants.hpp"

namespace lv {
namespace {

// Resolves a single capability parsed from text against the built-in manifests; a parse error is
// returned unchanged.
Result<ResolvedCapabilities> resolve_text(std::string_view text) {
  auto capability = parse_capability(text);
  if (!capability) return capability.error();
  return resolve_capabilities(std::span(&*capability, 1), make_permission_manifests());
}

// The table the pages rely on: sixteen commands, each with the same three
// grants in this order.
TEST(CommandGrants, TheDeclarationResolvesToTheApplicationsTable) {
  // Each declaration is origin, windows, webviews: first local pages, then the build origin with
  // any path, then the loopback pattern, all for windows main and quick.
  const std::vector<GrantDeclaration> three = {
      {std::nullopt, {"main", "quick"}, {}},
      {std::string(ORIGIN) + "/*", {"main", "quick"}, {}},
      {std::string(LOOPBACK_ORIGIN_PATTERN), {"main", "quick"}, {}},
  };
  DeclaredGrants expected;
  for (auto name : {"autostart_enabled", "biometric_authenticate", "biometric_status", "copy_secret", "hide_quick",
                    "open_external", "plugin:event|emit", "plugin:event|emit_to", "plugin:event|listen",
                    "plugin:event|unlisten", "plugin:window|start_dragging", "set_autostart", "show_main",
                    "show_quick", "start_oauth", "take_oauth_verifier"}) {
    expected.emplace(name, three);
  }
  auto resolved = resolve_text(built_in_capability());
  ASSERT_TRUE(resolved.ok()) << resolved.error().message;
  // The whole map is compared, so both the command set and the order of each command's grants must
  // match.
  EXPECT_EQ(resolved->allowed, expected);
  EXPECT_TRUE(resolved->denied.empty());

  // Compiled, in the same order and shape.
  auto tables = make_grant_tables(make_permission_manifests());
  ASSERT_TRUE(tables.ok()) << tables.error().message;
  EXPECT_TRUE(tables->denied.empty());
  ASSERT_EQ(tables->allowed.size(), expected.size());
  for (const auto& [name, grants] : tables->allowed) {
    ASSERT_EQ(grants.size(), 3u) << name;
    EXPECT_TRUE(std::holds_alternative<LocalPages>(grants[0].origin));
    // std::get throws if the origin is not RemotePages, which fails the test, so this line also
    // checks which alternative is held.
    EXPECT_EQ(std::get<RemotePages>(grants[1].origin).pattern.text(), std::string(ORIGIN) + "/*");
    EXPECT_EQ(std::get<RemotePages>(grants[2].origin).pattern.text(), LOOPBACK_ORIGIN_PATTERN);
    for (const auto& grant : grants) {
      ASSERT_EQ(grant.windows.size(), 2u);
      EXPECT_EQ(grant.windows[0].text(), "main");
      EXPECT_EQ(grant.windows[1].text(), "quick");
      EXPECT_TRUE(grant.webviews.empty());
      EXPECT_FALSE(grant.scope_key.has_value());
    }
  }
}

TEST(CommandGrants, ResolutionFollowsSetsAndNamesFacilityCommands) {
  // Allowed holds only the four event commands from core:default. Denied takes one application
  // command and one window command, and the window command is named plugin:window|start_dragging.
  auto resolved = resolve_text(R"({"identifier": "t", "webviews": ["w"],
      "permissions": ["core:default", "deny-copy-secret", "core:window:deny-start-dragging"]})");
  ASSERT_TRUE(resolved.ok()) << resolved.error().message;
  std::vector<std::string> allowed, denied;
  for (const auto& [name, grants] : resolved->allowed) allowed.push_back(name);
  for (const auto& [name, grants] : resolved->denied) denied.push_back(name);
  EXPECT_EQ(allowed, (std::vector<std::string>{"plugin:event|emit", "plugin:event|emit_to", "plugin:event|listen",
                                               "plugin:event|unlisten"}));
  EXPECT_EQ(denied, (std::vector<std::string>{"copy_secret", "plugin:window|start_dragging"}));
  EXPECT_TRUE(resolved->allowed.begin()->second.empty()) << "neither local nor remote pages";
}

TEST(CommandGrants, MalformedDeclarationsFail) {
  // Every text must fail, covering unknown permission identifiers, misnamed keys, wrong value
  // types, missing fields, a non-object and truncated JSON.
  for (auto text : {
           R"({"identifier": "t", "windows": ["main"], "permissions": ["allow-nothing"]})",
           R"({"identifier": "t", "windows": ["main"], "permissions": ["default"]})",  // the app has no default set
           R"({"identifier": "t", "windows": ["main"], "permissions": ["core:nowhere:default"]})",
           R"({"identifier": "t", "windows": ["main"], "permission": ["allow-show-main"]})",
           R"({"identifier": "t", "windows": ["main"], "remote": {"url": ["https://x.example/*"]}})",
           R"({"identifier": "t", "windows": "main"})",
           R"({"identifier": "t"})",
           R"({"windows": ["main"]})",
           R"([])",
           R"({"identifier": "t", "windows": ["main"],)",
       }) {
    EXPECT_FALSE(resolve_text(text).ok()) << text;
  }
}

TEST(CommandGrants, ASetContainingItselfFails) {
  auto manifests = make_permission_manifests();
  // The set lists itself among its members, so resolution has to detect the cycle rather than
  // expand it forever.
  manifests["core:event"].permission_sets.emplace("loop", PermissionSetDefinition{"loop", "", {"allow-emit", "loop"}});
  Capability capability{"t", "", {"main"}, {}, true, {}, {"core:event:loop"}};
  EXPECT_FALSE(resolve_capabilities(std::span(&capability, 1), manifests).ok());
}

TEST(CommandGrants, APatternThatDoesNotCompileFailsTheTable) {
  // One bad field per declaration: a URL pattern with a :id segment, text that is not a URL, an
  // unclosed bracket in a window pattern, and an empty bracket set in a webview pattern.
  for (const auto& declaration : std::vector<GrantDeclaration>{
           {std::string("https://x.example/:id"), {"main"}, {}},
           {std::string("not a pattern"), {"main"}, {}},
           {std::nullopt, {"ma[in"}, {}},
           {std::nullopt, {"main"}, {"[]"}},
       }) {
    EXPECT_FALSE(compile_grants({{"show_main", {declaration}}}).ok());
  }
}

}  // namespace
}  // namespace lv
