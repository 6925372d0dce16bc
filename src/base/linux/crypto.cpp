#include "base/crypto.hpp"

#include <sodium.h>

#include <cstdlib>

namespace lv {

void ensure_crypto_ready() {
  static const bool ready = [] {
    // sodium_init only fails when the system has no usable entropy source;
    // nothing secret can be made then, so stopping is the safe answer.
    if (sodium_init() < 0) std::abort();
    return true;
  }();
  (void)ready;
}

Bytes secure_random_bytes(std::size_t count) {
  ensure_crypto_ready();
  Bytes out(count);
  if (count != 0) randombytes_buf(out.data(), out.size());  // no buffer to fill (data() may be null)
  return out;
}

Sha256Digest sha256(std::span<const std::uint8_t> data) {
  ensure_crypto_ready();
  Sha256Digest digest{};
  crypto_hash_sha256(digest.data(), data.data(), data.size());
  return digest;
}

}  // namespace lv
