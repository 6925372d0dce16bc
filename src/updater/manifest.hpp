// The update manifest the update server answers with, and the rule that turns
// it into an offer: a newer version (no downgrades) for one of our platforms.
#pragma once

#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "base/result.hpp"
#include "base/semver.hpp"

namespace lv::updater {

struct ReleaseEntry {
  std::string url;
  std::string signature;  // base64 of a minisign signature file
};

struct ReleaseManifest {
  SemVer version;
  std::optional<std::string> notes;
  std::optional<std::string> pub_date;
  std::optional<std::map<std::string, ReleaseEntry>> platforms;
  std::optional<ReleaseEntry> everywhere;  // top-level "url" and "signature" (only without "platforms")
};

struct UpdateOffer {
  SemVer version;
  ReleaseEntry download;
  std::optional<std::string> notes;
  std::optional<std::string> pub_date;
};

// The platform keys of this build, in the order they are tried.
inline constexpr std::string_view kPlatformKeys[] = {"windows-x86_64-nsis", "windows-x86_64"};

// Reads the manifest body. A body that is not JSON or not in the manifest
// format gives the reader's text; the few texts of the update protocol
// ("pub_date", "url", "signature") are exact.
Result<ReleaseManifest> parse_release_manifest(std::string_view body);

// The entry for the first of `keys` present, or the top-level download.
Result<ReleaseEntry> choose_platform_entry(const ReleaseManifest& manifest, std::span<const std::string_view> keys);

// Chooses the entry first (its failure is reported for any version), then
// offers the release only when it is newer than `current`.
Result<std::optional<UpdateOffer>> decide_offer(const ReleaseManifest& manifest, const SemVer& current,
                                                std::span<const std::string_view> keys = kPlatformKeys);

}  // namespace lv::updater
