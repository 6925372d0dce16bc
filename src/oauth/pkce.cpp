/*
 * Derives the S256 pair: a random verifier, and the challenge that is sent in its place.
 */
#include "oauth/pkce.hpp"

#include "base/base64.hpp"
#include "base/crypto.hpp"

namespace lv::oauth {

std::string make_pkce_verifier() { return base64url_encode(secure_random_bytes(32)); }

std::string pkce_challenge(std::string_view verifier) { return base64url_encode(sha256(as_bytes(verifier))); }

}  // namespace lv::oauth
