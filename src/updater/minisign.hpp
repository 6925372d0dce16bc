// Minisign public keys and signatures, verified with the platform's Ed25519
// and BLAKE2b (signature_backend.hpp). Both the prehashed ("ED") and the
// legacy ("Ed") algorithms verify; the trusted comment is always checked
// through the global signature.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "base/result.hpp"

namespace lv::updater {

struct MinisignPublicKey {
  std::array<std::uint8_t, 8> key_id{};
  std::array<std::uint8_t, 32> key{};
};

struct MinisignSignature {
  bool prehashed = false;
  std::array<std::uint8_t, 8> key_id{};
  std::array<std::uint8_t, 64> signature{};
  std::string trusted_comment;  // the text after "trusted comment: "
  std::array<std::uint8_t, 64> global_signature{};
};

// The base64 key line alone (what a ".pub" file holds on its second line).
Result<MinisignPublicKey> parse_minisign_key_line(std::string_view base64_line);
// The whole text of a ".pub" file: an untrusted comment line and the key line.
Result<MinisignPublicKey> parse_minisign_public_key(std::string_view file_text);
// The whole text of a ".minisig" file (four lines; the last line end optional).
Result<MinisignSignature> parse_minisign_signature(std::string_view file_text);

// Checks the signature over `message` and the global signature over the
// trusted comment. Gives the trusted comment when both hold.
Result<std::string> verify_minisign(const MinisignPublicKey& key, const MinisignSignature& signature,
                                    std::span<const std::uint8_t> message);

}  // namespace lv::updater
