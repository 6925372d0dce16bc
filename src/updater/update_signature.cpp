/*
 * Checks that an update download carries a valid minisign signature by the configured key, and
 * that the signed trusted comment agrees with the announced version. Both the key and the
 * signature arrive as base64 of their file texts. They are decoded, parsed, verified and then
 * bound to the version, stopping at the first failure.
 */
#include "updater/update_signature.hpp"

#include <string>

#include "base/base64.hpp"
#include "updater/minisign.hpp"

namespace lv::updater {
namespace {

// The error names `what`, so the user can tell whether the key or the signature was bad.
Result<std::string> decode_text(std::string_view base64, std::string_view what) {
  auto bytes = base64_decode(base64);
  if (!bytes) return make_error("invalid base64 in the " + std::string(what) + ": " + bytes.error().message);
  return std::string(bytes->begin(), bytes->end());
}

std::string_view without_v(std::string_view version) {
  // Only one leading "v" is removed: "vv1.0.0" keeps a "v" and then fails to parse.
  if (version.starts_with('v')) version.remove_prefix(1);
  return version;
}

}  // namespace

Status check_version_binding(std::string_view trusted_comment, const SemVer& announced_version) {
  constexpr std::string_view kField = "version:";
  std::string_view rest = trusted_comment;
  // Walks the tab-separated fields, and the first field starting with "version:" decides. For
  // example, "timestamp:1\tversion:v1.2.0" with 1.2.0 announced gives signed text "v1.2.0", which
  // parses as 1.2.0 and matches. Text that does not parse also fails.
  while (true) {
    const auto tab = rest.find('\t');
    const auto field = rest.substr(0, tab);
    if (field.starts_with(kField)) {
      const auto signed_text = field.substr(kField.size());
      const auto signed_version = parse_semver(without_v(signed_text));
      if (signed_version && *signed_version == announced_version) return {};
      return make_error("The update was signed for version " + std::string(signed_text) +
                        " but the update endpoint announced version " + announced_version.to_string() +
                        ". The endpoint response may have been tampered with to force installing a different "
                        "release.");
    }
    // The last field held no version, so the comment binds no version and is accepted.
    if (tab == std::string_view::npos) return {};
    rest.remove_prefix(tab + 1);
  }
}

Status verify_update_signature(std::span<const std::uint8_t> body, std::string_view public_key_base64,
                               std::string_view signature_base64, const SemVer& announced_version) {
  auto key_text = decode_text(public_key_base64, "public key");
  if (!key_text) return key_text.error();
  auto key = parse_minisign_public_key(*key_text);
  if (!key) return key.error();
  auto signature_text = decode_text(signature_base64, "signature");
  if (!signature_text) return signature_text.error();
  auto signature = parse_minisign_signature(*signature_text);
  if (!signature) return signature.error();
  // The trusted comment is returned only when both the body signature and the global signature
  // hold, so the version check reads authenticated text.
  auto trusted_comment = verify_minisign(*key, *signature, body);
  if (!trusted_comment) return trusted_comment.error();
  return check_version_binding(*trusted_comment, announced_version);
}

}  // namespace lv::updater
