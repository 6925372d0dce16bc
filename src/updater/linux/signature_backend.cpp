/*
 * Supplies the two primitives that minisign verification needs, over libsodium: an unkeyed 64-byte
 * BLAKE2b digest and detached Ed25519 verification.
 */
#include <sodium.h>

#include "base/crypto.hpp"
#include "updater/signature_backend.hpp"

namespace lv::updater {

Blake2b512 blake2b_512(std::span<const std::uint8_t> message) {
  ensure_crypto_ready();
  Blake2b512 digest{};
  crypto_generichash(digest.data(), digest.size(), message.data(), message.size(), nullptr, 0);
  return digest;
}

bool ed25519_verify(const std::array<std::uint8_t, 64>& signature, std::span<const std::uint8_t> message,
                    const std::array<std::uint8_t, 32>& key) {
  ensure_crypto_ready();
  // libsodium answers 0 only for a valid signature.
  return crypto_sign_verify_detached(signature.data(), message.data(), message.size(), key.data()) == 0;
}

}  // namespace lv::updater
