// Windows: the system's CNG provider in place of libsodium.
#include <windows.h>
#include <bcrypt.h>

#include <cstdlib>

#include "base/crypto.hpp"

namespace lv {

void ensure_crypto_ready() {}

Bytes secure_random_bytes(std::size_t count) {
  Bytes out(count);
  if (count > 0 &&
      BCryptGenRandom(nullptr, out.data(), static_cast<ULONG>(out.size()), BCRYPT_USE_SYSTEM_PREFERRED_RNG) != 0) {
    // Without a working random source nothing secret can be made.
    std::abort();
  }
  return out;
}

Sha256Digest sha256(std::span<const std::uint8_t> data) {
  Sha256Digest digest{};
  BCRYPT_ALG_HANDLE algorithm = nullptr;
  if (BCryptOpenAlgorithmProvider(&algorithm, BCRYPT_SHA256_ALGORITHM, nullptr, 0) != 0) std::abort();
  // The API takes the input as non-const only; it does not write to it.
  const NTSTATUS status = BCryptHash(algorithm, nullptr, 0, const_cast<PUCHAR>(data.data()),
                                     static_cast<ULONG>(data.size()), digest.data(), static_cast<ULONG>(digest.size()));
  BCryptCloseAlgorithmProvider(algorithm, 0);
  if (status != 0) std::abort();
  return digest;
}

}  // namespace lv
