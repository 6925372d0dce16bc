// The desktop sign-in: starting it in the system browser, and handing its
// verifier to the page that finishes it.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "base/result.hpp"
#include "oauth/oauth_state.hpp"

namespace lv::desktop {
class AppHandle;
}

namespace lv::oauth {

// Makes a fresh verifier, remembers it and opens the start URL in the system
// browser. An unknown provider touches nothing; a failed launch answers the
// launch error text and keeps the new verifier pending.
Status start_oauth(const desktop::AppHandle& app, OAuthState& state, std::string_view provider,
                   const std::optional<std::string>& redirect);

// The pending verifier, taken out; none when no sign-in is pending.
std::optional<std::string> take_oauth_verifier(OAuthState& state);

}  // namespace lv::oauth
