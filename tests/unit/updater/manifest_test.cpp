/*
 * Tests the updater's manifest handling: parse_release_manifest with its exact error texts,
 * reading of each member, decide_offer picking a download against installed version 1.0.10, and
 * check_rfc3339 accepting only full date-times. Each test builds manifests with manifest(), which
 * joins a version with a JSON fragment. It then runs the table of cases under SCOPED_TRACE, so a
 * failure names the input that caused it.
 */
#include "updater/manifest.hpp"

#include <gtest/gtest.h>

#include "updater/rfc3339.hpp"

namespace lv::updater {
namespace {

// The installed version every offer is compared with. The parse is assumed to succeed.
const SemVer kCurrent = *parse_semver("1.0.10");
// Expected text when the platforms object lacks both Windows keys, listed in the order the
// OfferRule cases show they are preferred.
const std::string kFallbackError =
    "None of the fallback platforms `[\"windows-x86_64-nsis\", \"windows-x86_64\"]` were found in the response "
    "`platforms` object";

// manifest("1.0.11", "\"url\":\"u\"") gives {"version":"1.0.11","url":"u"}, and an empty rest
// gives {"version":"1.0.11"}.
std::string manifest(const std::string& version, const std::string& rest) {
  return R"({"version":")" + version + "\"" + (rest.empty() ? "" : "," + rest) + "}";
}
// Two Windows platform entries, and one other platform that never matches.
const std::string kNsis = R"("windows-x86_64-nsis":{"url":"https://u/nsis.exe","signature":"c2ln"})";
const std::string kPlain = R"("windows-x86_64":{"url":"https://u/plain.zip","signature":"c2lnMg=="})";
const std::string kOther = R"("linux-x86_64":{"url":"https://u/linux","signature":"eA=="})";

// The cases also fix the order of checks: with neither url nor signature present, the url error is
// the one reported.
TEST(Manifest, FormatErrorsHaveTheirTexts) {
  struct Case {
    std::string body;
    std::string error;  // exact, or a prefix when it ends with "*"
  } cases[] = {
      {"not json", "[json.exception.parse_error*"},
      {"[1,2]", "invalid type: expected the manifest to be a JSON object"},
      {R"({"notes":"x","url":"u","signature":"s"})", "missing field `version`"},
      {R"({"version":10,"url":"u","signature":"s"})", "invalid type for `version`*"},
      {manifest("1.0", R"("url":"u","signature":"s")"), "invalid value for `version`*"},
      {manifest("1.0.11", R"("pub_date":"yesterday","url":"u","signature":"s")"), "invalid value for `pub_date`: *"},
      {manifest("1.0.11", R"("pub_date":"2024-02-30T00:00:00Z","url":"u","signature":"s")"),
       "invalid value for `pub_date`: *"},
      {manifest("1.0.11", R"("signature":"s")"), "the `url` field was not set on the updater response"},
      {manifest("1.0.11", R"("url":"u")"), "the `signature` field was not set on the updater response"},
      {manifest("1.0.11", ""), "the `url` field was not set on the updater response"},
      {manifest("1.0.11", R"("platforms":[])"), "invalid type for `platforms`*"},
      {manifest("1.0.11", R"("platforms":{"windows-x86_64":{"url":"u"}})"), "missing field `signature`*"},
      {manifest("1.0.11", R"("notes":5,"url":"u","signature":"s")"), "invalid type for `notes`*"},
      {manifest("1.0.11", R"("url":"no scheme","signature":"s")"), "invalid value for `url`: *"},
      {manifest("1.0.11", R"("platforms":{"windows-x86_64":{"url":"/relative","signature":"s"}})"),
       "invalid value for `url` in platform `windows-x86_64`: *"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.body);
    const auto parsed = parse_release_manifest(c.body);
    ASSERT_FALSE(parsed.ok());
    // A starred text must be a prefix, and the message must be longer than that prefix, so the
    // detail after the colon is never empty.
    if (c.error.ends_with('*')) {
      EXPECT_TRUE(parsed.error().message.starts_with(c.error.substr(0, c.error.size() - 1))) << parsed.error().message;
      EXPECT_GT(parsed.error().message.size(), c.error.size() - 1);
    } else {
      EXPECT_EQ(parsed.error().message, c.error);
    }
  }
}

// Without a "version" member, the version comes from "name" with its leading "v" removed. The
// unknown "extra" member is ignored, and pub_date is kept as given. everywhere stays empty because
// there is no top-level url.
TEST(Manifest, ReadsEveryMember) {
  const auto parsed = parse_release_manifest(
      R"({"name":"v1.2.3-beta.1","notes":"n","pub_date":"2024-05-01T12:30:00.25+02:00","extra":[1],)"
      R"("platforms":{)" + kNsis + "}}");
  ASSERT_TRUE(parsed.ok()) << parsed.error().message;
  EXPECT_EQ(parsed->version.to_string(), "1.2.3-beta.1");
  EXPECT_EQ(parsed->notes, "n");
  EXPECT_EQ(parsed->pub_date, "2024-05-01T12:30:00.25+02:00");
  ASSERT_TRUE(parsed->platforms.has_value());
  EXPECT_EQ(parsed->platforms->at("windows-x86_64-nsis").url, "https://u/nsis.exe");
  EXPECT_FALSE(parsed->everywhere.has_value());
}

// Only versions above 1.0.10 are offered, and build metadata or a pre-release of 1.0.11 still
// counts. The nsis entry wins over the plain one. A missing Windows entry or an empty platforms
// object fails even when the version is older, and even when a top-level url exists.
TEST(Manifest, OfferRule) {
  struct Case {
    std::string version;
    std::string rest;
    std::optional<std::string> offered_url;  // nullopt: nothing offered
    std::string error;                       // non-empty: the check fails
  } cases[] = {
      {"1.0.9", "\"platforms\":{" + kNsis + "}", std::nullopt, ""},
      {"1.0.10", "\"platforms\":{" + kNsis + "}", std::nullopt, ""},
      {"1.0.10+build.1", "\"platforms\":{" + kNsis + "}", "https://u/nsis.exe", ""},
      {"1.0.11-rc.1", "\"platforms\":{" + kNsis + "}", "https://u/nsis.exe", ""},
      {"1.0.11", "\"platforms\":{" + kNsis + "}", "https://u/nsis.exe", ""},
      {"1.0.11", "\"platforms\":{" + kPlain + "}", "https://u/plain.zip", ""},
      {"1.0.11", "\"platforms\":{" + kPlain + "," + kNsis + "}", "https://u/nsis.exe", ""},
      {"1.0.11", R"("url":"https://u/all.msi","signature":"s")", "https://u/all.msi", ""},
      {"1.0.11", "\"platforms\":{" + kOther + "}", std::nullopt, kFallbackError},
      {"1.0.9", "\"platforms\":{" + kOther + "}", std::nullopt, kFallbackError},
      {"1.0.11", R"("platforms":{},"url":"https://u/all.msi","signature":"s")", std::nullopt, kFallbackError},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.version + " " + c.rest);
    const auto parsed = parse_release_manifest(manifest(c.version, c.rest));
    ASSERT_TRUE(parsed.ok()) << parsed.error().message;
    const auto offer = decide_offer(*parsed, kCurrent);
    // A failing case checks the exact error and skips the offer checks.
    if (!c.error.empty()) {
      ASSERT_FALSE(offer.ok());
      EXPECT_EQ(offer.error().message, c.error);
      continue;
    }
    ASSERT_TRUE(offer.ok()) << offer.error().message;
    ASSERT_EQ(offer->has_value(), c.offered_url.has_value());
    if (*offer) {
      EXPECT_EQ((*offer)->download.url, *c.offered_url);
      EXPECT_EQ((*offer)->version, parsed->version);
    }
  }
}

// Accepted: lower-case t and z, a leap second, a fraction, and 29 February in the leap years 2024
// and 2000. Rejected: 2023 and 1900, dates without a time, a space separator, missing seconds or
// offset, out-of-range fields, an empty fraction, an offset without a colon, trailing text and
// two-digit years. Each rejection must carry a message.
TEST(Rfc3339, AcceptsDateTimesOnly) {
  for (const char* good : {"2024-05-01T12:30:00Z", "2024-05-01t12:30:00z", "2024-02-29T23:59:60.123456-03:00",
                           "2000-02-29T00:00:00+14:00"}) {
    EXPECT_TRUE(check_rfc3339(good).ok()) << good;
  }
  for (const char* bad : {"", "2024-05-01", "2024-05-01 12:30:00Z", "2024-05-01T12:30Z", "2024-05-01T12:30:00",
                          "2023-02-29T00:00:00Z", "1900-02-29T00:00:00Z", "2024-13-01T00:00:00Z",
                          "2024-04-31T00:00:00Z", "2024-05-01T24:00:00Z", "2024-05-01T12:60:00Z",
                          "2024-05-01T12:30:00.Z", "2024-05-01T12:30:00+0200", "2024-05-01T12:30:00Z ",
                          "24-05-01T12:30:00Z"}) {
    const auto checked = check_rfc3339(bad);
    ASSERT_FALSE(checked.ok()) << bad;
    EXPECT_FALSE(checked.error().message.empty());
  }
}

}  // namespace
}  // namespace lv::updater
