/*
 * Tests the ApplicationContext that build_app_context assembles from BUILT_IN_PAGES: settings,
 * facility configuration, package metadata, permission data, the default window icon and its own
 * copy of the built-in pages. One context is built and shared by every test through context().
 * Further checks confirm the form of the identity constants (identifier, update endpoint, updater
 * public key) without comparing their values. The last test confirms that the start page carries
 * the build's origin.
 */
#include "config/context.hpp"

#include <gtest/gtest.h>

#include "base/base64.hpp"
#include "base/url.hpp"
#include "config/constants.hpp"

namespace lv {
namespace {

// Builds the context on first call and keeps it in a function-local static, so every test reads
// the same instance. A build failure becomes an exception carrying the error message, which fails
// whichever test calls first.
const ApplicationContext& context() {
  static const ApplicationContext made = [] {
    auto built = build_app_context(BUILT_IN_PAGES);
    if (!built) throw std::runtime_error(built.error().message);
    return std::move(*built);
  }();
  return made;
}

TEST(ApplicationContext, Settings) {
  const auto& s = context().settings;
  EXPECT_EQ(s.product_name, "Larkvault");
  EXPECT_EQ(s.version, "1.0.10");
  EXPECT_EQ(s.identifier, APP_IDENTIFIER);
  EXPECT_EQ(s.frontend_dist, "../shell");
  EXPECT_FALSE(s.dev_url.has_value());
  EXPECT_EQ(s.bundle_icons, (std::vector<std::string>{"icons/32x32.png", "icons/128x128.png", "icons/128x128@2x.png",
                                                      "icons/icon.icns", "icons/icon.ico"}));
  EXPECT_FALSE(s.content_security_policy || s.dev_content_security_policy);
  EXPECT_FALSE(s.local_file_protocol || s.freeze_prototype || s.global_api);
  EXPECT_TRUE(s.local_file_allowed_paths.empty());

  // Exactly two facilities, in this order, their keys sorted.
  ASSERT_EQ(s.facilities.size(), 2u);
  EXPECT_EQ(s.facilities.begin()->first, "deep-link");
  EXPECT_EQ(s.facilities.at("deep-link").dump(), R"({"desktop":{"schemes":["larkvault"]}})");
  // The updater entry is compared as exact dumped JSON, so both constants must appear verbatim and
  // the keys must come out in the order shown.
  EXPECT_EQ(s.facilities.at("updater").dump(), R"({"endpoints":[")" + std::string(UPDATE_ENDPOINT) +
                                                   R"("],"pubkey":")" + std::string(UPDATER_PUBKEY) +
                                                   R"(","windows":{"installMode":"passive"}})");
}

TEST(ApplicationContext, IdentityValuesHaveTheirForms) {
  // Four lower-case labels, 24 characters, ending in ".desktop".
  EXPECT_EQ(APP_IDENTIFIER.size(), 24u);
  EXPECT_TRUE(APP_IDENTIFIER.ends_with(".desktop"));
  // Three dots together with the .desktop suffix make the four labels.
  EXPECT_EQ(std::count(APP_IDENTIFIER.begin(), APP_IDENTIFIER.end(), '.'), 3);

  // The endpoint must parse as a URL with exactly this path and no query string.
  auto endpoint = parse_url(UPDATE_ENDPOINT);
  ASSERT_TRUE(endpoint.ok());
  EXPECT_EQ(endpoint->path(), "/desktop/windows/latest.json");
  EXPECT_FALSE(endpoint->query().has_value());

  // A minisign public-key file: a comment line and an Ed25519 key line.
  EXPECT_EQ(UPDATER_PUBKEY.size(), 152u);
  // Decoding the constant gives the text of a key file, whose second line is itself base64.
  auto file = base64_decode(UPDATER_PUBKEY);
  ASSERT_TRUE(file.ok());
  std::string text(file->begin(), file->end());
  auto newline = text.find('\n');
  ASSERT_NE(newline, std::string::npos);
  EXPECT_TRUE(text.starts_with("untrusted comment: "));
  ASSERT_TRUE(text.ends_with("\n"));
  // Cuts out the second line without either newline: it starts just after the first newline and
  // its length drops both newlines. For example, a 100-character text with its first newline at 40
  // gives characters 41 to 98.
  auto key = base64_decode(text.substr(newline + 1, text.size() - newline - 2));
  ASSERT_TRUE(key.ok());
  ASSERT_EQ(key->size(), 42u);  // "Ed", key id, 32-byte key
  EXPECT_EQ((*key)[0], 'E');
  EXPECT_EQ((*key)[1], 'd');
}

TEST(ApplicationContext, PackageAndPermissionData) {
  const auto& c = context();
  EXPECT_EQ(c.package.name, "Larkvault");
  EXPECT_EQ(c.package.package_name, "larkvault-desktop");
  EXPECT_EQ(c.package.version, *parse_semver("1.0.10"));
  // The package version must equal what parse_semver gives for the same string, with empty
  // pre-release and build parts.
  EXPECT_TRUE(c.package.version.pre_release.empty() && c.package.version.build.empty());
  EXPECT_EQ(c.package.authors, "");
  EXPECT_EQ(c.package.description, "");
  EXPECT_EQ(c.page_bridge_mode, PageBridgeMode::Plain);

  EXPECT_TRUE(c.permissions.has_app_manifest);
  EXPECT_TRUE(c.permissions.manifests.contains(std::string(APP_MANIFEST_KEY)));
  // Sixteen grant entries, one per command the gate tests list, with nothing denied and no scopes.
  EXPECT_EQ(c.permissions.grants.size(), 16u);
  EXPECT_TRUE(c.permissions.denied.empty());
  EXPECT_TRUE(c.permissions.command_scopes.empty());
  EXPECT_TRUE(c.permissions.global_scopes.empty());
}

TEST(ApplicationContext, DefaultWindowIcon) {
  const auto& icon = context().default_window_icon;
  ASSERT_TRUE(icon.has_value());
  EXPECT_EQ(icon->width, 32u);
  EXPECT_EQ(icon->height, 32u);
  // Four bytes per pixel, so 32 by 32 RGBA is 4096 bytes.
  EXPECT_EQ(icon->rgba.size(), 32u * 32u * 4u);
}

TEST(BuiltInPages, TheContextOwnsACopyServedByPath) {
  std::vector<std::string_view> paths;
  for (const auto& page : BUILT_IN_PAGES) paths.push_back(page.path);
  EXPECT_EQ(paths, (std::vector<std::string_view>{"/index.html", "/offline.html", "/icon.svg"}));

  const auto& pages = context().pages;
  EXPECT_EQ(pages.size(), 3u);
  for (const auto& page : BUILT_IN_PAGES) {
    // Lookup is by exact path: the loop below shows that no slash is added, case is not folded, a
    // trailing slash is not trimmed and there is no default document.
    ASSERT_TRUE(pages.find(page.path).has_value()) << page.path;
    EXPECT_EQ(*pages.find(page.path), page.bytes);
    // The data pointers differ, which shows the context holds its own bytes rather than viewing
    // the compiled-in ones.
    EXPECT_NE(pages.find(page.path)->data(), page.bytes.data()) << "a copy of its own";
  }
  for (auto missing : {"index.html", "/", "/INDEX.HTML", "/index.html/", "/app"}) {
    EXPECT_FALSE(pages.find(missing).has_value()) << missing;
  }
  EXPECT_EQ(page_media_type("/index.html"), "text/html");
  EXPECT_EQ(page_media_type("/icon.svg"), "image/svg+xml");
}

TEST(BuiltInPages, TheStartPageCarriesTheBuildsOrigin) {
  std::string_view index = BUILT_IN_PAGES[0].bytes;
  // The start page must contain ORIGIN as a double-quoted string.
  EXPECT_NE(index.find('"' + std::string(ORIGIN) + '"'), std::string_view::npos);
  // No page may still hold a marker with this prefix, so every placeholder has been replaced.
  for (const auto& page : BUILT_IN_PAGES) EXPECT_EQ(page.bytes.find("@LARKVAULT_"), std::string_view::npos);
  EXPECT_TRUE(BUILT_IN_PAGES[2].bytes.starts_with("<svg"));
}

}  // namespace
}  // namespace lv
