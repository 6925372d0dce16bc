/*
 * Decides whether a page may call a command. check_command lets a few calls through without a
 * grant and refuses any call whose origin matches a denied grant. It then keeps the allowed grants
 * whose origin and labels both match, admitting the call only if one remains.
 */
#include "config/gate.hpp"

#include <algorithm>

namespace lv {

namespace {

bool origin_matches(const GrantOrigin& origin, const QueryOrigin& call) {
  // A local grant matches only local calls; a remote grant needs a non-local call whose URL
  // parsed.
  if (std::holds_alternative<LocalPages>(origin)) return call.is_local();
  if (call.is_local() || call.url() == nullptr) return false;
  return std::get<RemotePages>(origin).pattern.test(*call.url());
}

bool labels_match(const CommandGrant& grant, const GrantQuery& call) {
  auto any = [](const std::vector<LabelPattern>& patterns, std::string_view label) {
    return std::any_of(patterns.begin(), patterns.end(), [&](const auto& p) { return p.matches(label); });
  };
  // A match on either list is enough: a grant naming only a window pattern admits every webview in
  // a matching window.
  return any(grant.webviews, call.webview_label) || any(grant.windows, call.window_label);
}

Error not_allowed(std::string_view name) {
  return make_error("Command " + std::string(name) + " not allowed by ACL");
}

}  // namespace

QueryOrigin QueryOrigin::remote(std::string_view url) {
  QueryOrigin origin;
  origin.local_ = false;
  // A text that fails to parse leaves url_ empty while the origin stays remote, so it matches
  // neither local nor remote grants.
  if (auto parsed = parse_url(url)) origin.url_ = std::move(*parsed);
  return origin;
}

Result<Admission> check_command(const PermissionData& permissions, const GrantQuery& call) {
  Admission admission{split_command_name(call.command), {}};
  // Without a manifest of its own, the application's commands would be open
  // to local pages; with one (as here) they need their grant like any other.
  if (admission.target.kind == CommandTarget::Kind::Application && call.origin.is_local() &&
      !permissions.has_app_manifest) {
    return admission;
  }
  if (call.command == CHANNEL_DATA_COMMAND) return admission;

  if (auto denied = permissions.denied.find(call.command); denied != permissions.denied.end()) {
    // Denials weigh the origin only, not the labels, and are checked before any allowance.
    for (const auto& grant : denied->second) {
      if (origin_matches(grant.origin, call.origin)) return not_allowed(call.command);
    }
  }
  auto listed = permissions.grants.find(call.command);
  if (listed == permissions.grants.end()) return not_allowed(call.command);
  for (const auto& grant : listed->second) {
    // Every matching grant is kept, not only the first, so the caller gets all of them in table
    // order.
    if (origin_matches(grant.origin, call.origin) && labels_match(grant, call)) admission.grants.push_back(&grant);
  }
  if (admission.grants.empty()) return not_allowed(call.command);
  return admission;
}

}  // namespace lv
