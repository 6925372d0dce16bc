// The updater facility: checks the update server for a newer release and,
// on the user's consent, downloads, verifies and hands over to its installer.
// It keeps nothing between cycles: build a new one for every check.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "base/result.hpp"
#include "base/semver.hpp"
#include "updater/installer_kind.hpp"
#include "updater/manifest.hpp"

namespace lv::updater {

// Receives each chunk's length and the announced total length, if any.
using ChunkCallback = std::function<void(std::size_t, std::optional<std::uint64_t>)>;
using FinishedCallback = std::function<void()>;
// Starts the installer and ends the process; the real one returns only a
// failure to start.
using InstallerHandOver = std::function<Status(const std::filesystem::path&, InstallerKind)>;

struct UpdaterEnvironment {
  SemVer current_version;
  std::string user_agent;
  InstallerHandOver hand_over;  // the real hand-over when empty
};

class Updater {
 public:
  // `config` is the updater's facility configuration: {"endpoints": [url],
  // "pubkey": base64 of a minisign public-key file, "windows": {"installMode": "passive"}}.
  static Result<Updater> build(const nlohmann::json& config, UpdaterEnvironment environment);

  // Nothing offered (std::nullopt), an offer of a newer release, or an error.
  Result<std::optional<UpdateOffer>> check() const;

  // Downloads the offer, checks its signature, recognises and writes the
  // installer, and hands over to it. Returns only when something failed
  // (or when a test's hand-over returns success).
  Status download_and_install(const UpdateOffer& offer, const ChunkCallback& on_chunk,
                              const FinishedCallback& on_finished) const;

 private:
  Updater() = default;
  std::string endpoint_;
  std::string pubkey_;
  UpdaterEnvironment environment_;
};

}  // namespace lv::updater
