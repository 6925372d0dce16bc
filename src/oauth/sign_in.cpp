#include "oauth/sign_in.hpp"

#include "desktop/app.hpp"
#include "desktop/facilities.hpp"
#include "oauth/pkce.hpp"
#include "oauth/start_url.hpp"

namespace lv::oauth {

Status start_oauth(const desktop::AppHandle& app, OAuthState& state, std::string_view provider,
                   const std::optional<std::string>& redirect) {
  std::string verifier = make_pkce_verifier();
  auto url = build_oauth_start_url(provider, pkce_challenge(verifier), redirect);
  if (!url) return url.error();
  state.replace_verifier(std::move(verifier));
  // The lock is not held here: the launch may take a while.
  return app.state<desktop::Opener>().open_url(*url);
}

std::optional<std::string> take_oauth_verifier(OAuthState& state) { return state.take_verifier(); }

}  // namespace lv::oauth
