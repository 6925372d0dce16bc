// Secure random bytes and SHA-256, over libsodium.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "base/base64.hpp"

namespace lv {

using Sha256Digest = std::array<std::uint8_t, 32>;

// Initialises libsodium once; safe to call from any thread.
void ensure_crypto_ready();

Bytes secure_random_bytes(std::size_t count);
Sha256Digest sha256(std::span<const std::uint8_t> data);

}  // namespace lv
