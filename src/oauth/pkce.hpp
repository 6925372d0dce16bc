// PKCE (RFC 7636) with the S256 transform.
#pragma once

#include <string>
#include <string_view>

namespace lv::oauth {

// 32 secure random bytes as unpadded base64url: 43 characters.
std::string make_pkce_verifier();

// SHA-256 of the verifier's bytes as unpadded base64url: 43 characters.
std::string pkce_challenge(std::string_view verifier);

}  // namespace lv::oauth
