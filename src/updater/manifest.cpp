/*
 * Turns the update server's JSON answer into a ReleaseManifest and decides whether it makes an
 * offer. Parsing reads the version, the optional notes and date, then either the "platforms" map
 * or one top-level url and signature. Exactly one of platforms and everywhere ends up set.
 * choose_platform_entry relies on that to pick the download, and decide_offer calls it before
 * comparing versions.
 */
#include "updater/manifest.hpp"

#include <nlohmann/json.hpp>

#include "base/url.hpp"
#include "updater/rfc3339.hpp"

namespace lv::updater {
namespace {

using Json = nlohmann::json;

// A member that is absent or null counts as not given.
const Json* member(const Json& object, const char* name) {
  const auto it = object.find(name);
  if (it == object.end() || it->is_null()) return nullptr;
  return &*it;
}

// An absent or null member gives an empty optional. A present non-string is an error that names
// the field.
Result<std::optional<std::string>> optional_text(const Json& object, const char* name) {
  const Json* value = member(object, name);
  if (value == nullptr) return std::optional<std::string>{};
  if (!value->is_string()) return make_error(std::string("invalid type for `") + name + "`: expected a string");
  return std::optional<std::string>(value->get<std::string>());
}

// A download URL must be an absolute URL; it is kept as the parser writes it.
Result<std::string> absolute_url(const std::string& text, const std::string& where) {
  auto url = parse_url(text);
  // `where` follows `url` directly in the message: " in platform `k`" for an entry, or nothing for
  // the top-level URL.
  if (!url) return make_error("invalid value for `url`" + where + ": " + url.error().message);
  return std::string(url->href());
}

// Both fields must be present strings, checked url first, so a value missing both reports `url`.
Result<ReleaseEntry> parse_entry(const Json& value, const std::string& key) {
  if (!value.is_object()) return make_error("invalid type for platform `" + key + "`: expected an object");
  ReleaseEntry entry;
  for (const char* name : {"url", "signature"}) {
    const Json* field = member(value, name);
    if (field == nullptr) return make_error(std::string("missing field `") + name + "` in platform `" + key + "`");
    if (!field->is_string()) {
      return make_error(std::string("invalid type for `") + name + "` in platform `" + key + "`: expected a string");
    }
    (std::string_view(name) == "url" ? entry.url : entry.signature) = field->get<std::string>();
  }
  // The stored url is the parser's rewriting of the text, not the text as sent.
  auto url = absolute_url(entry.url, " in platform `" + key + "`");
  if (!url) return url.error();
  entry.url = std::move(*url);
  return entry;
}

}  // namespace

Result<ReleaseManifest> parse_release_manifest(std::string_view body) {
  Json json;
  try {
    // Syntax errors throw, and their text becomes the error.
    json = Json::parse(body);
  } catch (const Json::exception& e) {
    return make_error(e.what());
  }
  if (!json.is_object()) return make_error("invalid type: expected the manifest to be a JSON object");

  ReleaseManifest manifest;
  const Json* version = member(json, "version");
  // "name" is used only when "version" is absent or null. A "version" of the wrong type is an
  // error, not replaced by "name".
  if (version == nullptr) version = member(json, "name");
  if (version == nullptr) return make_error("missing field `version`");
  if (!version->is_string()) return make_error("invalid type for `version`: expected a string");
  std::string_view version_text = version->get_ref<const std::string&>();
  // One leading 'v' is dropped, so "v1.2.3" and "1.2.3" parse alike.
  if (version_text.starts_with('v')) version_text.remove_prefix(1);
  auto parsed = parse_semver(version_text);
  if (!parsed) return make_error("invalid value for `version`: " + parsed.error().message);
  manifest.version = std::move(*parsed);

  auto notes = optional_text(json, "notes");
  if (!notes) return notes.error();
  manifest.notes = std::move(*notes);

  auto pub_date = optional_text(json, "pub_date");
  if (!pub_date) return pub_date.error();
  if (*pub_date) {
    // The date is only validated; the text is kept exactly as given.
    if (auto valid = check_rfc3339(**pub_date); !valid) {
      return make_error("invalid value for `pub_date`: " + valid.error().message);
    }
  }
  manifest.pub_date = std::move(*pub_date);

  if (const Json* platforms = member(json, "platforms")) {
    if (!platforms->is_object()) return make_error("invalid type for `platforms`: expected an object");
    std::map<std::string, ReleaseEntry> entries;
    // Any invalid entry fails the whole manifest, even an entry for a platform this build never
    // uses.
    for (const auto& [key, value] : platforms->items()) {
      auto entry = parse_entry(value, key);
      if (!entry) return entry.error();
      entries.emplace(key, std::move(*entry));
    }
    manifest.platforms = std::move(entries);
  } else {
    // Without "platforms" both top-level fields are required. An absent or null one gives the
    // protocol's fixed message.
    auto url = optional_text(json, "url");
    if (!url) return url.error();
    if (!*url) return make_error("the `url` field was not set on the updater response");
    auto signature = optional_text(json, "signature");
    if (!signature) return signature.error();
    if (!*signature) return make_error("the `signature` field was not set on the updater response");
    auto absolute = absolute_url(**url, "");
    if (!absolute) return absolute.error();
    manifest.everywhere = ReleaseEntry{std::move(*absolute), std::move(**signature)};
  }
  return manifest;
}

Result<ReleaseEntry> choose_platform_entry(const ReleaseManifest& manifest, std::span<const std::string_view> keys) {
  // Parsing sets everywhere whenever platforms is absent, so this dereference holds for any
  // manifest that parse_release_manifest produced.
  if (!manifest.platforms) return *manifest.everywhere;
  // Keys are tried in order, so the first one present wins: "windows-x86_64-nsis" is taken before
  // "windows-x86_64".
  for (const auto key : keys) {
    if (const auto it = manifest.platforms->find(std::string(key)); it != manifest.platforms->end()) return it->second;
  }
  // Builds the quoted, comma-separated list, as in "a", "b", for the message.
  std::string tried;
  for (const auto key : keys) {
    if (!tried.empty()) tried += ", ";
    tried += '"';
    tried += key;
    tried += '"';
  }
  return make_error("None of the fallback platforms `[" + tried + "]` were found in the response `platforms` object");
}

Result<std::optional<UpdateOffer>> decide_offer(const ReleaseManifest& manifest, const SemVer& current,
                                                std::span<const std::string_view> keys) {
  auto entry = choose_platform_entry(manifest, keys);
  if (!entry) return entry.error();
  // An equal or older version gives no offer rather than an error, so a downgrade is never
  // offered.
  if (!(manifest.version > current)) return std::optional<UpdateOffer>{};
  return std::optional<UpdateOffer>(UpdateOffer{manifest.version, std::move(*entry), manifest.notes, manifest.pub_date});
}

}  // namespace lv::updater
