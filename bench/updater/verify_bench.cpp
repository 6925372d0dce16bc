// Verifying a 100 MB update, next to libsodium's own BLAKE2b throughput on the
// same bytes (the prehashed signature's floor) in the same run.
#include <benchmark/benchmark.h>
#include <sodium.h>

#include <string>
#include <vector>

#include "base/base64.hpp"
#include "base/crypto.hpp"
#include "updater/update_signature.hpp"

namespace {

// Decimal megabytes: 100,000,000 bytes, used both for the body and for the bytes-processed count.
constexpr std::size_t kBodySize = 100 * 1000 * 1000;

// Each text is a whole key or signature file, base64-encoded once more as a whole.
struct SignedBody {
  std::vector<std::uint8_t> body;
  std::string public_key_base64;
  std::string prehashed_signature_base64;
  std::string legacy_signature_base64;
};

// A key pair and both kinds of signature file, made in-process.
const SignedBody& signed_body() {
  // Key generation, 100 MB of random bytes and both signatures run on the first call only, outside
  // every timed loop.
  static const SignedBody fixture = [] {
    // libsodium must be initialised before the key pair and hash calls below.
    lv::ensure_crypto_ready();
    SignedBody s;
    s.body = lv::secure_random_bytes(kBodySize);
    unsigned char pk[crypto_sign_PUBLICKEYBYTES];
    unsigned char sk[crypto_sign_SECRETKEYBYTES];
    crypto_sign_keypair(pk, sk);
    const std::uint8_t key_id[8] = {1, 2, 3, 4, 5, 6, 7, 8};

    // Key line: the two-byte tag "Ed", the 8-byte key id, then the 32-byte Ed25519 public key, 42
    // bytes in all before base64.
    lv::Bytes key_line = {'E', 'd'};
    key_line.insert(key_line.end(), key_id, key_id + 8);
    key_line.insert(key_line.end(), pk, pk + sizeof pk);
    const std::string key_file = "untrusted comment: bench key\n" + lv::base64_encode(key_line) + "\n";
    s.public_key_base64 = lv::base64_encode(lv::as_bytes(key_file));

    // Prehashed signs the 64-byte BLAKE2b digest and tags the line "ED"; legacy signs the whole
    // body and tags it "Ed". The digest is computed in both cases.
    auto signature_file = [&](bool prehashed) {
      unsigned char digest[crypto_generichash_BYTES_MAX];
      crypto_generichash(digest, sizeof digest, s.body.data(), s.body.size(), nullptr, 0);
      unsigned char sig[crypto_sign_BYTES];
      if (prehashed) {
        crypto_sign_detached(sig, nullptr, digest, sizeof digest, sk);
      } else {
        crypto_sign_detached(sig, nullptr, s.body.data(), s.body.size(), sk);
      }
      lv::Bytes line = {'E', static_cast<std::uint8_t>(prehashed ? 'D' : 'd')};
      line.insert(line.end(), key_id, key_id + 8);
      line.insert(line.end(), sig, sig + sizeof sig);
      const std::string comment = "timestamp:1\tversion:1.0.11";
      // The global signature covers the 64-byte body signature followed by the trusted comment,
      // which ties the version 1.0.11 to that signature.
      lv::Bytes global(sig, sig + sizeof sig);
      global.insert(global.end(), comment.begin(), comment.end());
      unsigned char global_sig[crypto_sign_BYTES];
      crypto_sign_detached(global_sig, nullptr, global.data(), global.size(), sk);
      // File layout: untrusted comment, signature line, trusted comment, global signature, one per
      // line.
      const std::string file = "untrusted comment: bench\n" + lv::base64_encode(line) + "\ntrusted comment: " + comment +
                               "\n" + lv::base64_encode(std::span<const std::uint8_t>(global_sig, sizeof global_sig)) +
                               "\n";
      return lv::base64_encode(lv::as_bytes(file));
    };
    s.prehashed_signature_base64 = signature_file(true);
    s.legacy_signature_base64 = signature_file(false);
    return s;
  }();
  return fixture;
}

void verify(benchmark::State& state, bool prehashed) {
  const auto& s = signed_body();
  // Matches the version in the trusted comment, so the version binding passes.
  const auto version = *lv::parse_semver("1.0.11");
  for (auto _ : state) {
    const auto verified = lv::updater::verify_update_signature(
        s.body, s.public_key_base64, prehashed ? s.prehashed_signature_base64 : s.legacy_signature_base64, version);
    // A rejection marks the run as an error instead of timing a failure path.
    if (!verified) state.SkipWithError(verified.error().message.c_str());
  }
  // Iterations times 100,000,000 bytes, so the rate reads as update bytes verified per second.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kBodySize));
}

void BM_VerifyUpdatePrehashed100MB(benchmark::State& state) { verify(state, true); }
void BM_VerifyUpdateLegacy100MB(benchmark::State& state) { verify(state, false); }

// The floor: one BLAKE2b-512 pass over the same body, with no signature work.
void BM_SodiumBlake2b512_100MB(benchmark::State& state) {
  const auto& s = signed_body();
  unsigned char digest[crypto_generichash_BYTES_MAX];
  for (auto _ : state) {
    crypto_generichash(digest, sizeof digest, s.body.data(), s.body.size(), nullptr, 0);
    benchmark::DoNotOptimize(digest);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kBodySize));
}

// One iteration hashes 100 MB, so a two-second minimum is needed to gather several iterations.
BENCHMARK(BM_SodiumBlake2b512_100MB)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_VerifyUpdatePrehashed100MB)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_VerifyUpdateLegacy100MB)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
