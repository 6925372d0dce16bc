/*
 * Builds the browser URL that starts a desktop sign-in: it checks the provider against a fixed
 * pair of names, then parses the fixed path under ORIGIN and appends the form query.
 */
#include "oauth/start_url.hpp"

#include <vector>

#include "base/url.hpp"
#include "config/constants.hpp"

namespace lv::oauth {

Result<std::string> build_oauth_start_url(std::string_view provider, std::string_view challenge,
                                          const std::optional<std::string>& redirect) {
  // Checked before any URL work, so an unknown provider fails without parsing the origin.
  if (provider != "apple" && provider != "google") return make_error("unknown provider");
  auto url = parse_url(std::string(ORIGIN) + "/api/auth/desktop/start");
  if (!url) return url.error();
  std::vector<FormPair> pairs = {{"provider", std::string(provider)}, {"challenge", std::string(challenge)}};
  // Without a redirect the query has just two pairs, as in provider=google&challenge=C.
  if (redirect) pairs.push_back({"redirect", *redirect});
  url->append_query_pairs(pairs);
  return std::string(url->href());
}

}  // namespace lv::oauth
