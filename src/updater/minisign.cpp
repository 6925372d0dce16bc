/*
 * Parses minisign public key and signature files and verifies a message against them. Both parsers
 * split the text into lines, check the comment prefixes, decode fixed-length base64 fields and
 * copy out the key id and the key or signature bytes. verify_minisign then requires matching key
 * ids, checks the signature over the message or its BLAKE2b digest, and checks the global
 * signature over the signature and the trusted comment.
 */
#include "updater/minisign.hpp"

#include <algorithm>
#include <vector>

#include "base/base64.hpp"
#include "updater/signature_backend.hpp"

namespace lv::updater {
namespace {

constexpr std::string_view kUntrustedPrefix = "untrusted comment: ";
constexpr std::string_view kTrustedPrefix = "trusted comment: ";

// Splits at "\n", dropping one "\r" before each line end.
std::vector<std::string_view> split_lines(std::string_view text) {
  // A final "\n" adds no empty line, but inner blank lines are kept: "a\r\n\nb\n" gives "a", "",
  // "b". Empty text gives no lines.
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const auto end = text.find('\n');
    auto line = text.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

}  // namespace

Result<MinisignPublicKey> parse_minisign_key_line(std::string_view base64_line) {
  auto decoded = base64_decode(base64_line);
  // 42 bytes: a 2-byte algorithm tag, an 8-byte key id and a 32-byte Ed25519 key, copied out
  // below.
  if (!decoded || decoded->size() != 42) return make_error("Invalid encoding in minisign public key");
  const auto& raw = *decoded;
  if (raw[0] != 'E' || raw[1] != 'd') return make_error("Unsupported minisign public key algorithm");
  MinisignPublicKey key;
  std::copy_n(raw.begin() + 2, 8, key.key_id.begin());
  std::copy_n(raw.begin() + 10, 32, key.key.begin());
  return key;
}

Result<MinisignPublicKey> parse_minisign_public_key(std::string_view file_text) {
  const auto lines = split_lines(file_text);
  if (lines.size() < 2 || !lines[0].starts_with(kUntrustedPrefix)) {
    return make_error("Invalid minisign public key: expected a comment line and a key line");
  }
  // Lines after the key may only be empty, so trailing blank lines are accepted.
  for (std::size_t i = 2; i < lines.size(); ++i) {
    if (!lines[i].empty()) return make_error("Invalid minisign public key: unexpected text after the key line");
  }
  return parse_minisign_key_line(lines[1]);
}

Result<MinisignSignature> parse_minisign_signature(std::string_view file_text) {
  const auto lines = split_lines(file_text);
  if (lines.size() < 4 || !lines[0].starts_with(kUntrustedPrefix) || !lines[2].starts_with(kTrustedPrefix)) {
    return make_error("Invalid minisign signature: expected four lines with an untrusted and a trusted comment");
  }
  // As with the key file, only empty lines may follow, so trailing line ends are accepted.
  for (std::size_t i = 4; i < lines.size(); ++i) {
    if (!lines[i].empty()) return make_error("Invalid minisign signature: unexpected text after the global signature");
  }
  auto sig = base64_decode(lines[1]);
  // 74 bytes: a 2-byte algorithm tag, an 8-byte key id and a 64-byte signature.
  if (!sig || sig->size() != 74) return make_error("Invalid encoding in minisign signature");
  MinisignSignature out;
  const auto& raw = *sig;
  // "Ed" means the message itself was signed; "ED" means its BLAKE2b-512 digest was signed.
  if (raw[0] == 'E' && raw[1] == 'd') {
    out.prehashed = false;
  } else if (raw[0] == 'E' && raw[1] == 'D') {
    out.prehashed = true;
  } else {
    return make_error("Unsupported minisign signature algorithm");
  }
  std::copy_n(raw.begin() + 2, 8, out.key_id.begin());
  std::copy_n(raw.begin() + 10, 64, out.signature.begin());
  // The text after the prefix, without its line end, is exactly what the global signature covers.
  out.trusted_comment = std::string(lines[2].substr(kTrustedPrefix.size()));
  auto global = base64_decode(lines[3]);
  if (!global || global->size() != 64) return make_error("Invalid encoding in minisign global signature");
  std::copy(global->begin(), global->end(), out.global_signature.begin());
  return out;
}

Result<std::string> verify_minisign(const MinisignPublicKey& key, const MinisignSignature& signature,
                                    std::span<const std::uint8_t> message) {
  // A mismatched key id fails before any cryptography runs.
  if (key.key_id != signature.key_id) {
    return make_error("The signature was created with a different key than the one provided");
  }
  const bool verified = signature.prehashed ? ed25519_verify(signature.signature, blake2b_512(message), key.key)
                                            : ed25519_verify(signature.signature, message, key.key);
  if (!verified) return make_error("The signature verification failed");

  // The global signature binds the trusted comment to this signature.
  std::vector<std::uint8_t> global_message(signature.signature.begin(), signature.signature.end());
  // The signed bytes are the 64 signature bytes followed directly by the trusted comment, with no
  // separator.
  global_message.insert(global_message.end(), signature.trusted_comment.begin(), signature.trusted_comment.end());
  if (!ed25519_verify(signature.global_signature, global_message, key.key)) {
    return make_error("The signature verification failed");
  }
  // On success the trusted comment is returned for the caller to inspect.
  return signature.trusted_comment;
}

}  // namespace lv::updater
