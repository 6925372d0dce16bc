/*
 * Tests two checks on a downloaded update: check_version_binding compares a version named in the
 * signature's trusted comment with the one the endpoint announced, and recognise_payload sorts the
 * download by its first bytes. Both run as tables of cases with exact expected errors.
 */
#include "updater/update_signature.hpp"

#include <gtest/gtest.h>

#include "updater/installer_kind.hpp"

namespace lv::updater {
namespace {

// The exact error for a signed version that differs from the announced one.
std::string binding_text(const std::string& signed_version, const std::string& announced) {
  return "The update was signed for version " + signed_version + " but the update endpoint announced version " +
         announced + ". The endpoint response may have been tampered with to force installing a different release.";
}

// A comment with no version field passes. Fields are tab-separated "name:value" pairs, so "release
// version:" does not count. A leading "v" is accepted, but build metadata, a short version or an
// empty value all mismatch 1.0.11.
TEST(VersionBinding, ComparesTheSignedVersionWhenThereIsOne) {
  const auto announced = *parse_semver("1.0.11");
  struct Case {
    std::string comment;
    std::string error;
  } cases[] = {
      {"timestamp:1\tfile:setup.exe", ""},
      {"", ""},
      {"timestamp:1\tversion:1.0.11", ""},
      {"version:v1.0.11\tfile:setup.exe", ""},
      {"release version:1.0.12", ""},  // not a field of its own
      {"timestamp:1\tversion:1.0.12", binding_text("1.0.12", "1.0.11")},
      {"version:1.0.11+build.7", binding_text("1.0.11+build.7", "1.0.11")},
      {"version:1.0", binding_text("1.0", "1.0.11")},
      {"version:", binding_text("", "1.0.11")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.comment);
    const auto bound = check_version_binding(c.comment, announced);
    EXPECT_EQ(bound.ok(), c.error.empty());
    if (!bound.ok()) {
      EXPECT_EQ(bound.error().message, c.error);
    }
  }
}

// Two bytes "MZ" suffice for an executable. "PK" needs one of three following pairs, and the
// eight-byte header must be complete. Empty input, short prefixes and a script header are refused,
// all with one message.
TEST(InstallerKind, RecognisedByFirstBytes) {
  using K = PayloadKind;
  struct Case {
    std::vector<std::uint8_t> bytes;
    std::optional<K> kind;
  } cases[] = {
      {{}, std::nullopt},
      {{'M'}, std::nullopt},
      {{'M', 'Z'}, K::executable},
      {{'M', 'Z', 0x90, 0}, K::executable},
      {{'P', 'K', 3, 4}, K::zip_archive},
      {{'P', 'K', 5, 6}, K::zip_archive},
      {{'P', 'K', 7, 8}, K::zip_archive},
      {{'P', 'K', 1, 2}, std::nullopt},
      {{'P', 'K'}, std::nullopt},
      {{0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1}, K::msi_package},
      {{0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A}, std::nullopt},
      {{'#', '!', '/', 'b'}, std::nullopt},
  };
  for (const auto& c : cases) {
    const auto kind = recognise_payload(c.bytes);
    ASSERT_EQ(kind.ok(), c.kind.has_value()) << c.bytes.size();
    if (kind) {
      EXPECT_EQ(*kind, *c.kind);
    } else {
      EXPECT_EQ(kind.error().message, "invalid updater binary format");
    }
  }
}

}  // namespace
}  // namespace lv::updater
