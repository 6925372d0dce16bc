/*
 * Tests make_permission_manifests, the map from manifest key to the permissions (the commands each
 * allows or denies) and the sets that group them. The application manifest must hold exactly one
 * allow and one deny permission for each of its eleven commands, plus a single set of all the
 * allows. The event and window facilities must carry the permissions and default sets that the
 * grants depend on.
 */
#include "config/manifests.hpp"

#include <gtest/gtest.h>

namespace lv {
namespace {

// This order is the set's member order, which the test compares exactly.
const std::vector<std::string> APP_COMMANDS_IN_SET_ORDER = {
    "biometric_status", "biometric_authenticate", "copy_secret", "start_oauth", "take_oauth_verifier",
    "open_external", "hide_quick", "show_quick", "show_main", "autostart_enabled", "set_autostart"};

// Turns a command name into permission form; for example, copy_secret becomes copy-secret.
std::string dashed(std::string text) {
  for (char& c : text) c = c == '_' ? '-' : c;
  return text;
}

TEST(PermissionManifests, TheApplicationsManifestInFull) {
  auto manifests = make_permission_manifests();
  EXPECT_EQ(manifests.begin()->first, APP_MANIFEST_KEY) << "sorts first";
  const auto& app = manifests.at(std::string(APP_MANIFEST_KEY));
  EXPECT_FALSE(app.default_set.has_value());
  EXPECT_FALSE(app.global_scope_schema.has_value());

  std::map<std::string, PermissionDefinition> expected;
  for (const auto& command : APP_COMMANDS_IN_SET_ORDER) {
    // Each permission names its command in exactly one of the allow and deny fields, and every
    // other field is empty.
    expected["allow-" + dashed(command)] = {"allow-" + dashed(command), {command}, {}, {}, {}, {}, {}, {}};
    expected["deny-" + dashed(command)] = {"deny-" + dashed(command), {}, {command}, {}, {}, {}, {}, {}};
  }
  EXPECT_EQ(app.permissions, expected);
  // Eleven commands, each with an allow and a deny, give 22.
  EXPECT_EQ(app.permissions.size(), 22u);

  ASSERT_EQ(app.permission_sets.size(), 1u);
  const auto& set = app.permission_sets.at("allow-app-commands");
  EXPECT_EQ(set.identifier, "allow-app-commands");
  EXPECT_EQ(set.description, "");
  std::vector<std::string> members;
  for (const auto& command : APP_COMMANDS_IN_SET_ORDER) members.push_back("allow-" + dashed(command));
  EXPECT_EQ(set.members, members);
}

TEST(PermissionManifests, TheFacilitiesTheGrantsRestOn) {
  auto manifests = make_permission_manifests();
  const auto& event = manifests.at("core:event");
  ASSERT_TRUE(event.default_set.has_value());
  EXPECT_EQ(event.default_set->identifier, "default");
  EXPECT_EQ(event.default_set->members,
            (std::vector<std::string>{"allow-listen", "allow-unlisten", "allow-emit", "allow-emit-to"}));
  EXPECT_EQ(event.permissions.at("allow-emit-to").allowed_commands, std::vector<std::string>{"emit_to"});

  const auto& window = manifests.at("core:window");
  EXPECT_EQ(window.permissions.at("allow-start-dragging").allowed_commands,
            std::vector<std::string>{"start_dragging"});
  ASSERT_TRUE(window.default_set.has_value());
  EXPECT_TRUE(window.default_set->members.empty()) << "dragging is granted on its own";

  for (const auto& [key, manifest] : manifests) {
    for (const auto& [id, permission] : manifest.permissions) EXPECT_EQ(id, permission.identifier) << key;
    // Every manifest except the application's must have a default set with an empty description.
    if (key != APP_MANIFEST_KEY) {
      ASSERT_TRUE(manifest.default_set.has_value()) << key;
      EXPECT_EQ(manifest.default_set->description, "") << key;
    }
  }
}

}  // namespace
}  // namespace lv
