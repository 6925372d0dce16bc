/*
 * Builds an updater from its JSON configuration, asks the update endpoint for a release, and
 * installs an offered one. It downloads the body and verifies its signature and bound version
 * before looking at its contents. It then recognises the payload kind, writes the installer into a
 * fresh private temporary directory, and calls the hand-over. Afterwards the directory is removed
 * whatever the outcome, so only a failed or test hand-over returns here.
 */
#include "updater/updater.hpp"

#include <optional>
#include <system_error>

#include "updater/http_client.hpp"
#include "updater/installer_start.hpp"
#include "updater/output_file.hpp"
#include "updater/temp_directory.hpp"
#include "updater/update_signature.hpp"
#include "updater/zip_extract.hpp"

namespace lv::updater {
namespace {

// Puts the installer on disk in a new directory of its own. A zip archive
// was read (and every entry checked) before the directory was made.
Result<std::pair<std::filesystem::path, InstallerKind>> place_installer(const std::filesystem::path& directory,
                                                                        PayloadKind kind, const ZipArchive* archive,
                                                                        std::span<const std::uint8_t> body) {
  // A zip archive is extracted, which yields its own path and installer kind. An executable or MSI
  // body is written as-is under a fixed file name.
  switch (kind) {
    case PayloadKind::zip_archive: {
      auto extracted = extract_installer(*archive, directory);
      if (!extracted) return extracted.error();
      return std::pair{extracted->path, extracted->kind};
    }
    case PayloadKind::executable: {
      const auto path = directory / "larkvault-update.exe";
      if (auto written = write_file(path, body); !written) return written.error();
      return std::pair{path, InstallerKind::executable};
    }
    case PayloadKind::msi_package: {
      const auto path = directory / "larkvault-update.msi";
      if (auto written = write_file(path, body); !written) return written.error();
      return std::pair{path, InstallerKind::msi_package};
    }
  }
  // Reached only when `kind` holds a value outside the listed enumerators.
  return make_error("invalid updater binary format");
}

}  // namespace

Result<Updater> Updater::build(const nlohmann::json& config, UpdaterEnvironment environment) {
  Updater updater;
  // find is called only on an object, so a non-object configuration falls through to the
  // missing-endpoints error.
  const auto endpoints = config.is_object() ? config.find("endpoints") : config.end();
  if (!config.is_object() || endpoints == config.end() || !endpoints->is_array() || endpoints->empty()) {
    return make_error("Updater does not have any endpoints set.");
  }
  // A list with two URLs, or one that is not a string, is refused rather than trimmed to its first
  // element.
  if (endpoints->size() != 1 || !(*endpoints)[0].is_string()) {
    return make_error("the updater takes exactly one endpoint, as text");
  }
  updater.endpoint_ = (*endpoints)[0].get<std::string>();
  const auto pubkey = config.find("pubkey");
  if (pubkey == config.end() || !pubkey->is_string()) return make_error("the updater's `pubkey` is not set");
  updater.pubkey_ = pubkey->get<std::string>();
  // Only "passive" is accepted for installMode. A missing mode, or a "windows" value that is not
  // an object, passes.
  if (const auto windows = config.find("windows"); windows != config.end()) {
    const auto mode = windows->is_object() ? windows->find("installMode") : windows->end();
    if (mode != windows->end() && *mode != "passive") return make_error("unsupported Windows install mode");
  }
  if (!environment.hand_over) {
    environment.hand_over = [](const std::filesystem::path& installer, InstallerKind kind) -> Status {
      return hand_over_to_installer(installer, kind);
    };
  }
  updater.environment_ = std::move(environment);
  return updater;
}

Result<std::optional<UpdateOffer>> Updater::check() const {
  auto response = http_get({endpoint_, "application/json", environment_.user_agent, {}});
  if (!response) return response.error();
  // A 204 response means the server has nothing to offer, which is not an error.
  if (response->status == 204) return std::optional<UpdateOffer>{};
  if (response->status < 200 || response->status > 299) {
    return make_error("Could not fetch a valid release JSON from the remote");
  }
  // Views the response bytes as text without copying. The view lives only as long as `response`.
  const std::string_view body(reinterpret_cast<const char*>(response->body.data()), response->body.size());
  auto manifest = parse_release_manifest(body);
  if (!manifest) return manifest.error();
  return decide_offer(*manifest, environment_.current_version);
}

Status Updater::download_and_install(const UpdateOffer& offer, const ChunkCallback& on_chunk,
                                     const FinishedCallback& on_finished) const {
  auto response = http_get({offer.download.url, "application/octet-stream", environment_.user_agent, on_chunk});
  if (!response) return response.error();
  if (response->status < 200 || response->status > 299) {
    return make_error("`Download request failed with status: " + status_with_reason(response->status) + "`");
  }
  // Called once the whole body has arrived, before any verification.
  if (on_finished) on_finished();
  const auto& body = response->body;

  // The signature is checked before any parsing of the body or writing to disk, so an unsigned
  // payload never reaches the zip reader or the filesystem.
  if (auto verified = verify_update_signature(body, pubkey_, offer.download.signature, offer.version); !verified) {
    return verified;
  }
  auto kind = recognise_payload(body);
  if (!kind) return kind.error();
  std::optional<ZipArchive> archive;
  // The archive is read, and every entry checked, before the directory exists, so a bad archive
  // leaves nothing on disk.
  if (*kind == PayloadKind::zip_archive) {
    auto read = read_zip_archive(body);
    if (!read) return read.error();
    archive = std::move(*read);
  }

  auto directory = make_temp_directory("larkvault-update-");
  if (!directory) return directory.error();
  // The archive pointer is null for non-zip payloads, which place_installer never dereferences.
  auto placed = place_installer(*directory, *kind, archive ? &*archive : nullptr, body);
  Status outcome = placed ? environment_.hand_over(placed->first, placed->second) : Status(placed.error());
  // The real hand-over comes back only when the installer did not start.
  std::error_code ignored;
  // Cleanup errors are ignored so that they cannot replace the hand-over's or the placement's
  // outcome.
  std::filesystem::remove_all(*directory, ignored);
  return outcome;
}

}  // namespace lv::updater
