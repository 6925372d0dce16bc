/*
 * Tests check_command, the gate that decides whether a page may invoke a command, using the
 * application's compiled PermissionData and small hand-built tables. Each command name maps to a
 * list of grants. A call carries the command, a window label, a webview label and an origin (local
 * or a remote URL), and an admitted call reports which grants matched. The helper decide turns
 * that into the 1-based position of the single matching grant, so tests can assert that local
 * pages match the first grant, the build origin the second and the loopback dev server the third.
 * Other tests cover refusals, denied entries, webview patterns and the splitting of command names.
 */
#include "config/gate.hpp"

#include <gtest/gtest.h>

#include "config/constants.hpp"
#include "config/context.hpp"

namespace lv {
namespace {

// Built once from the application context and cached, so every test shares the same permission
// data.
const PermissionData& app_permissions() {
  static const PermissionData data = [] {
    auto context = build_app_context(BUILT_IN_PAGES);
    if (!context) throw std::runtime_error(context.error().message);
    return std::move(context->permissions);
  }();
  return data;
}

// The sixteen commands the application grants; the first two tests run each one against every
// listed origin and window.
const std::vector<std::string>& granted_commands() {
  static const std::vector<std::string> names = {
      "autostart_enabled", "biometric_authenticate", "biometric_status", "copy_secret", "hide_quick",
      "open_external", "plugin:event|emit", "plugin:event|emit_to", "plugin:event|listen",
      "plugin:event|unlisten", "plugin:window|start_dragging", "set_autostart", "show_main", "show_quick",
      "start_oauth", "take_oauth_verifier",
  };
  return names;
}

// The parse result is dereferenced without a check, so ORIGIN must parse as a URL.
std::string origin_host() { return std::string(parse_url(ORIGIN)->host()); }

// Which grant (1, 2 or 3) admitted the call; 0 when it was refused.
int decide(std::string_view command, std::string_view window, const QueryOrigin& origin,
           std::string_view webview = "") {
  const auto& data = app_permissions();
  // An empty webview argument reuses the window label, so most calls test the same label against
  // both window and webview patterns.
  auto admitted = check_command(data, {command, window, webview.empty() ? window : webview, origin});
  if (!admitted) {
    // Every refusal must carry exactly this message, whatever the cause.
    EXPECT_EQ(admitted.error().message, "Command " + std::string(command) + " not allowed by ACL");
    return 0;
  }
  EXPECT_EQ(admitted->grants.size(), 1u) << command;
  const auto& list = data.grants.find(command)->second;
  // Finds the grant's position by pointer arithmetic: admitted grants point into the command's own
  // grant vector, so a pointer to list.data() + 2 gives 3.
  return static_cast<int>(admitted->grants.front() - list.data()) + 1;
}

TEST(Gate, AdmitsEveryGrantedCommandFromTheThreeOriginsInBothWindows) {
  // Each origin is paired with the grant that must admit it; the path, query and fragment after
  // the origin do not change which grant matches.
  const std::vector<std::pair<QueryOrigin, int>> origins = {
      {QueryOrigin::local(), 1},
      {QueryOrigin::remote(std::string(ORIGIN) + "/app/quick"), 2},
      {QueryOrigin::remote(ORIGIN), 2},  // a bare origin, as an Origin header gives it
      {QueryOrigin::remote(std::string(ORIGIN) + "/app?x=1#top"), 2},
      {QueryOrigin::remote("http://localhost:3000/"), 3},
      {QueryOrigin::remote("http://localhost:3000/some/path?q=1#f"), 3},
  };
  for (const auto& command : granted_commands()) {
    for (const auto& [origin, grant] : origins) {
      for (auto window : {"main", "quick"}) {
        const std::string where = origin.url() ? std::string(origin.url()->href()) : "local";
        EXPECT_EQ(decide(command, window, origin), grant) << command << " " << window << " " << where;
      }
    }
  }
}

TEST(Gate, RefusesOtherWindowsAndOrigins) {
  const std::string host = origin_host();
  const std::vector<QueryOrigin> origins = {
      QueryOrigin::local(), QueryOrigin::remote(ORIGIN), QueryOrigin::remote("http://localhost:3000/")};
  // Each origin differs from a granted one in a single part: the host, the scheme, the port, or a
  // literal address in place of the name.
  const std::vector<QueryOrigin> foreign = {
      QueryOrigin::remote("https://app." + host + "/app"),      // a subdomain
      QueryOrigin::remote("http://" + host + "/app"),           // the host over plain http
      QueryOrigin::remote("https://" + host + ".evil.example/"),
      QueryOrigin::remote("http://localhost:3001/"),            // another port
      QueryOrigin::remote("https://localhost:3000/"),
      QueryOrigin::remote("http://127.0.0.1:3000/"),            // the loopback address, not its name
      QueryOrigin::remote("not a url"),
  };
  for (const auto& command : granted_commands()) {
    for (const auto& origin : origins) {
      // Window labels are matched case-sensitively and in full, so Main, main2 and the empty label
      // are refused.
      for (auto window : {"Main", "QUICK", "other", "main2", ""}) EXPECT_EQ(decide(command, window, origin), 0) << command << " " << window;
    }
    for (const auto& origin : foreign) {
      for (auto window : {"main", "quick"}) EXPECT_EQ(decide(command, window, origin), 0) << command;
    }
  }
}

TEST(Gate, RefusesUnlistedCommandsByTheirFullName) {
  // Names must match exactly: an extra segment, different case, a trailing space and the empty
  // name are all refused.
  for (auto command : {"plugin:window|set_title", "plugin:event|emit|x", "plugin:opener|open_url", "delete_vault",
                       "Copy_secret", "copy_secret ", "plugin:app|version", ""}) {
    EXPECT_EQ(decide(command, "main", QueryOrigin::local()), 0) << command;
  }
}

TEST(Gate, LetsTheChannelDataCommandThroughWithoutAGrant) {
  for (const auto& origin : {QueryOrigin::local(), QueryOrigin::remote("https://elsewhere.example/")}) {
    // The channel data command is admitted from any window and any origin with no grant, and its
    // target facility is channel.
    auto admitted = check_command(app_permissions(), {CHANNEL_DATA_COMMAND, "other", "other", origin});
    ASSERT_TRUE(admitted.ok());
    EXPECT_TRUE(admitted->grants.empty());
    EXPECT_EQ(admitted->target.facility, "channel");
  }
}

TEST(Gate, DeniedEntriesAndTheOwnManifestFlag) {
  // Data unlike the application's: "show_main" denied to local pages, and no
  // manifest of the application's own.
  auto grants = compile_grants({{"show_main", {{std::nullopt, {"main"}, {}}}},
                                {"plugin:event|emit", {{std::nullopt, {"main"}, {}}}}});
  ASSERT_TRUE(grants.ok());
  PermissionData data;
  data.grants = std::move(*grants);
  // The denied table covers the emit command for every window.
  data.denied = std::move(*compile_grants({{"plugin:event|emit", {{std::nullopt, {"*"}, {}}}}}));
  data.has_app_manifest = false;

  // Application commands from local pages pass without a grant ...
  EXPECT_TRUE(check_command(data, {"anything_at_all", "other", "other", QueryOrigin::local()}).ok());
  // ... but not from remote pages.
  EXPECT_FALSE(check_command(data, {"show_main", "main", "main", QueryOrigin::remote(ORIGIN)}).ok());
  // A denied entry refuses a granted call.
  EXPECT_FALSE(check_command(data, {"plugin:event|emit", "main", "main", QueryOrigin::local()}).ok());
}

TEST(Gate, WebviewPatternsAdmitToo) {
  // The grant admits window main, or any webview matching panel-?, where ? stands for exactly one
  // character.
  auto grants = compile_grants({{"show_main", {{std::nullopt, {"main"}, {"panel-?"}}}}});
  ASSERT_TRUE(grants.ok());
  PermissionData data;
  data.grants = std::move(*grants);
  data.has_app_manifest = true;
  EXPECT_TRUE(check_command(data, {"show_main", "other", "panel-1", QueryOrigin::local()}).ok());
  // A match on either list is enough: window main is admitted although webview x matches no
  // pattern.
  EXPECT_TRUE(check_command(data, {"show_main", "main", "x", QueryOrigin::local()}).ok());
  // panel-10 has two characters after the dash, so panel-? does not match it.
  EXPECT_FALSE(check_command(data, {"show_main", "other", "panel-10", QueryOrigin::local()}).ok());
}

TEST(Gate, SplitsCommandNames) {
  struct Case {
    std::string_view name;
    CommandTarget::Kind kind;
    std::string_view facility, command, not_found;
  };
  using K = CommandTarget::Kind;
  // Only the exact plugin: prefix makes a facility call. The facility runs to the first |, and the
  // command runs to the next | or the end. The not-found text names only the command part, so a
  // bare facility yields an empty name between two spaces.
  for (const auto& c : std::vector<Case>{
           {"copy_secret", K::Application, "", "copy_secret", "Command copy_secret not found"},
           {"plugin:event|emit", K::Facility, "event", "emit", "Command emit not found"},
           {"plugin:event|emit|extra", K::Facility, "event", "emit", "Command emit not found"},
           {"plugin:event", K::Facility, "event", "", "Command  not found"},
           {"plugin:|x", K::Facility, "", "x", "Command x not found"},
           {"Plugin:event|emit", K::Application, "", "Plugin:event|emit", "Command Plugin:event|emit not found"},
       }) {
    auto target = split_command_name(c.name);
    EXPECT_EQ(target.kind, c.kind) << c.name;
    EXPECT_EQ(target.facility, c.facility) << c.name;
    EXPECT_EQ(target.command, c.command) << c.name;
    EXPECT_EQ(command_not_found_text(c.name), c.not_found);
  }
}

}  // namespace
}  // namespace lv
