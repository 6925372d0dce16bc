// The signature rule of an update: a minisign signature by the updater's key
// over the whole download, and, when the trusted comment names a version,
// the version the update server announced.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "base/result.hpp"
#include "base/semver.hpp"

namespace lv::updater {

// `public_key_base64`: base64 of a minisign public-key file; `signature_base64`:
// base64 of a minisign signature file.
Status verify_update_signature(std::span<const std::uint8_t> body, std::string_view public_key_base64,
                               std::string_view signature_base64, const SemVer& announced_version);

// A tab-separated field "version:X" in the trusted comment must name the
// announced version (a leading "v" is ignored on both sides); without such a
// field the comment is accepted.
Status check_version_binding(std::string_view trusted_comment, const SemVer& announced_version);

}  // namespace lv::updater
