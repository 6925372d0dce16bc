/*
 * Parses the JSON capability declaration and resolves its permission references into per-command
 * grant declarations. parse_capability checks each key's shape. resolve_capabilities feeds every
 * permission reference of a capability to a fresh Resolver, which follows sets across manifests
 * depth-first and collects allowed and denied command names once each. Each collected command then
 * receives one grant per origin the capability admits, carrying its window and webview patterns.
 */
#include "config/capability.hpp"

#include <algorithm>
#include <set>

#include <nlohmann/json.hpp>

#include "config/capability.inc"

namespace lv {

namespace {

using nlohmann::json;

// Fails on the first item that is not a text; an empty list is accepted.
Result<std::vector<std::string>> text_list(const json& value, std::string_view key) {
  if (!value.is_array()) return make_error(std::string(key) + " must be a list of texts");
  std::vector<std::string> out;
  for (const auto& item : value) {
    if (!item.is_string()) return make_error(std::string(key) + " must be a list of texts");
    out.push_back(item.get<std::string>());
  }
  return out;
}

// The command name under which a manifest's command is granted.
std::string command_name(std::string_view manifest_key, std::string_view command) {
  if (manifest_key == APP_MANIFEST_KEY) return std::string(command);
  std::string_view facility = manifest_key;
  // For example, manifest "core:window" with command "show" gives "plugin:window|show"; a key
  // without the prefix is used whole.
  if (facility.starts_with("core:")) facility.remove_prefix(5);
  return "plugin:" + std::string(facility) + "|" + std::string(command);
}

// Collects the commands a permission or set allows and denies, following set
// members into other manifests.
class Resolver {
 public:
  explicit Resolver(const PermissionManifests& manifests) : manifests_(manifests) {}

  Status add(std::string_view reference, std::string_view from_manifest) {
    std::string key(from_manifest);
    std::string id(reference);
    // The last colon splits key from id, so "core:window:default" means manifest "core:window", id
    // "default"; a reference without a colon names an id in from_manifest.
    if (auto colon = reference.rfind(':'); colon != std::string_view::npos) {
      key = reference.substr(0, colon);
      id = reference.substr(colon + 1);
    }
    auto manifest = manifests_.find(key);
    if (manifest == manifests_.end()) return make_error("unknown permission manifest \"" + key + "\" in \"" + std::string(reference) + "\"");
    const std::string full = key + ":" + id;
    // stack_ holds only the sets on the current path, so a set reached twice by different paths is
    // fine, but one reached from inside itself fails.
    if (std::find(stack_.begin(), stack_.end(), full) != stack_.end()) {
      return make_error("permission set \"" + full + "\" contains itself");
    }
    const PermissionSetDefinition* set = nullptr;
    // "default" is tested before the named permissions and sets, so an entry with that id there is
    // never reached.
    if (id == "default") {
      if (!manifest->second.default_set) return make_error("permission manifest \"" + key + "\" has no default set");
      set = &*manifest->second.default_set;
    } else if (auto p = manifest->second.permissions.find(id); p != manifest->second.permissions.end()) {
      // A permission is a leaf: its commands go straight into the lists, and nothing is pushed on
      // the stack.
      for (const auto& command : p->second.allowed_commands) add_once(allowed, command_name(key, command));
      for (const auto& command : p->second.denied_commands) add_once(denied, command_name(key, command));
      return {};
    } else if (auto s = manifest->second.permission_sets.find(id); s != manifest->second.permission_sets.end()) {
      set = &s->second;
    } else {
      return make_error("unknown permission \"" + id + "\" in manifest \"" + key + "\"");
    }
    stack_.push_back(full);
    for (const auto& member : set->members) {
      // Members without a colon resolve in the set's own manifest; the first failing member's
      // error is returned as is.
      if (auto status = add(member, key); !status) return status;
    }
    stack_.pop_back();
    return {};
  }

  std::vector<std::string> allowed, denied;  // in the order first met

 private:
  static void add_once(std::vector<std::string>& list, std::string command) {
    if (std::find(list.begin(), list.end(), command) == list.end()) list.push_back(std::move(command));
  }

  const PermissionManifests& manifests_;
  std::vector<std::string> stack_;
};

}  // namespace

Result<Capability> parse_capability(std::string_view json_text) {
  // With exceptions off, malformed text yields a discarded value, which is not an object and fails
  // the next check.
  json doc = json::parse(json_text, nullptr, /*allow_exceptions=*/false);
  auto fail = [](std::string why) { return make_error("capability declaration: " + why); };
  if (!doc.is_object()) return fail("not a JSON object");
  Capability capability;
  for (const auto& [key, value] : doc.items()) {
    Result<std::vector<std::string>> list = std::vector<std::string>{};
    if (key == "identifier" || key == "description") {
      if (!value.is_string()) return fail(key + " must be a text");
      (key == "identifier" ? capability.identifier : capability.description) = value.get<std::string>();
    } else if (key == "local") {
      if (!value.is_boolean()) return fail("local must be true or false");
      capability.local = value.get<bool>();
    } else if (key == "remote") {
      // remote must be exactly an object holding "urls"; an extra or missing key fails.
      if (!value.is_object() || value.size() != 1 || !value.contains("urls")) return fail("remote must hold urls alone");
      if (!(list = text_list(value["urls"], "remote urls"))) return fail(list.error().message);
      capability.remote_urls = std::move(*list);
    } else if (key == "windows" || key == "webviews" || key == "permissions") {
      if (!(list = text_list(value, key))) return fail(list.error().message);
      (key == "windows" ? capability.windows : key == "webviews" ? capability.webviews : capability.permissions) =
          std::move(*list);
    } else {
      return fail("unknown key \"" + key + "\"");
    }
  }
  if (capability.identifier.empty()) return fail("identifier missing");
  // At least one label list must be non-empty.
  if (capability.windows.empty() && capability.webviews.empty()) return fail("names no window or webview");
  return capability;
}

std::string_view built_in_capability() {
  // sizeof counts the array's terminating null, which the view leaves out.
  return {embedded::APP_CAPABILITY, sizeof embedded::APP_CAPABILITY - 1};
}

Result<ResolvedCapabilities> resolve_capabilities(std::span<const Capability> capabilities,
                                                  const PermissionManifests& manifests) {
  ResolvedCapabilities resolved;
  for (const auto& capability : capabilities) {
    // A fresh Resolver per capability removes duplicates only within it; grants of several
    // capabilities for one command are appended in capability order.
    Resolver resolver(manifests);
    for (const auto& permission : capability.permissions) {
      if (auto status = resolver.add(permission, APP_MANIFEST_KEY); !status) {
        return make_error("capability \"" + capability.identifier + "\": " + status.error().message);
      }
    }
    std::vector<GrantDeclaration> grants;
    // The local grant comes first, then one per remote URL; with local false and no URLs, each
    // command still gets an entry, but it holds no grants.
    if (capability.local) grants.push_back({std::nullopt, capability.windows, capability.webviews});
    for (const auto& url : capability.remote_urls) grants.push_back({url, capability.windows, capability.webviews});
    for (const auto& command : resolver.allowed) {
      auto& list = resolved.allowed[command];
      list.insert(list.end(), grants.begin(), grants.end());
    }
    for (const auto& command : resolver.denied) {
      auto& list = resolved.denied[command];
      list.insert(list.end(), grants.begin(), grants.end());
    }
  }
  return resolved;
}

}  // namespace lv
