// The two primitives a minisign check needs, from the platform's crypto
// library: libsodium on Linux, libgcrypt (shipped as DLLs) on Windows.
#pragma once

#include <array>
#include <cstdint>
#include <span>

namespace lv::updater {

using Blake2b512 = std::array<std::uint8_t, 64>;

Blake2b512 blake2b_512(std::span<const std::uint8_t> message);

// True only when `signature` is a valid Ed25519 signature of `message` by `key`.
bool ed25519_verify(const std::array<std::uint8_t, 64>& signature, std::span<const std::uint8_t> message,
                    const std::array<std::uint8_t, 32>& key);

}  // namespace lv::updater
