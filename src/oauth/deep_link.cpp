#include "oauth/deep_link.hpp"

#include <optional>
#include <vector>

#include "desktop/app.hpp"
#include "oauth/callback.hpp"
#include "oauth/oauth_state.hpp"
#include "windows/window_operations.hpp"

namespace lv::oauth {

void deep_link_listener(const desktop::AppHandle& app, const desktop::Json& payload) {
  if (!payload.is_array()) return;
  std::vector<Url> urls;
  urls.reserve(payload.size());
  for (const auto& element : payload) {
    if (!element.is_string()) return;
    auto url = parse_url(element.get_ref<const std::string&>());
    if (!url) return;
    urls.push_back(std::move(*url));
  }
  for (const Url& url : urls) handle_oauth_deep_link(app, url);
}

void handle_oauth_deep_link(const desktop::AppHandle& app, const Url& url) {
  const auto callback = parse_oauth_callback(url);
  if (!callback) return;
  // Clearing an abandoned sign-in and deciding the landing path is one step,
  // so a verifier stored meanwhile cannot slip between the two.
  const auto landing = app.state<OAuthState>().with_pending_verifier([&](std::optional<std::string>& pending) {
    if (std::holds_alternative<OAuthCallback::Error>(callback->value)) pending.reset();
    return oauth_landing_path(*callback, pending.has_value());
  });
  windows::show_main_window(app, landing);
}

}  // namespace lv::oauth
