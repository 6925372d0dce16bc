#include <gcrypt.h>

#include <climits>
#include <cstdlib>
#include <memory>

#include "updater/signature_backend.hpp"

namespace lv::updater {
namespace {

void ensure_gcrypt_ready() {
  static const bool ready = [] {
    // Only public data passes through here: no secure memory is needed.
    if (gcry_check_version(GCRYPT_VERSION) == nullptr) std::abort();
    gcry_control(GCRYCTL_DISABLE_SECMEM, 0);
    gcry_control(GCRYCTL_INITIALIZATION_FINISHED, 0);
    return true;
  }();
  (void)ready;
}

struct SexpRelease {
  void operator()(gcry_sexp_t s) const { gcry_sexp_release(s); }
};
using Sexp = std::unique_ptr<gcry_sexp, SexpRelease>;

// "%b" takes an int length followed by the bytes.
Sexp build(const char* format, int length, const void* bytes) {
  gcry_sexp_t out = nullptr;
  if (gcry_sexp_build(&out, nullptr, format, length, bytes) != 0) return nullptr;
  return Sexp(out);
}

}  // namespace

Blake2b512 blake2b_512(std::span<const std::uint8_t> message) {
  ensure_gcrypt_ready();
  Blake2b512 digest{};
  gcry_md_hash_buffer(GCRY_MD_BLAKE2B_512, digest.data(), message.data(), message.size());
  return digest;
}

bool ed25519_verify(const std::array<std::uint8_t, 64>& signature, std::span<const std::uint8_t> message,
                    const std::array<std::uint8_t, 32>& key) {
  ensure_gcrypt_ready();
  // The S-expression lengths are ints: a larger message cannot be checked here.
  if (message.size() > static_cast<std::size_t>(INT_MAX)) return false;
  const Sexp public_key = build("(public-key (ecc (curve Ed25519) (flags eddsa) (q %b)))", 32, key.data());
  gcry_sexp_t raw_signature = nullptr;
  if (gcry_sexp_build(&raw_signature, nullptr, "(sig-val (eddsa (r %b) (s %b)))", 32, signature.data(), 32,
                      signature.data() + 32) != 0) {
    return false;
  }
  const Sexp sig(raw_signature);
  // An empty message has no data pointer; the builder wants one all the same.
  const void* bytes = message.empty() ? static_cast<const void*>("") : message.data();
  const Sexp data =
      build("(data (flags eddsa) (hash-algo sha512) (value %b))", static_cast<int>(message.size()), bytes);
  if (!public_key || !data) return false;
  return gcry_pk_verify(sig.get(), data.get(), public_key.get()) == 0;
}

}  // namespace lv::updater
