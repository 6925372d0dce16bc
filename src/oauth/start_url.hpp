// The start URL of a desktop sign-in on the maker's site.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "base/result.hpp"

namespace lv::oauth {

// ORIGIN + "/api/auth/desktop/start?provider=P&challenge=C[&redirect=R]",
// the query written as a form. Fails with "unknown provider" for anything
// but "apple" and "google".
Result<std::string> build_oauth_start_url(std::string_view provider, std::string_view challenge,
                                          const std::optional<std::string>& redirect);

}  // namespace lv::oauth
