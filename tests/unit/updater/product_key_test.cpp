// The product's fixed updater configuration is one this updater can use.
#include <gtest/gtest.h>

#include "base/base64.hpp"
#include "config/constants.hpp"
#include "config/settings.hpp"
#include "updater/minisign.hpp"
#include "updater/updater.hpp"

namespace lv::updater {
namespace {

// The fixed key must be 152 characters of base64 that decode to a parseable .pub file. The
// registered updater settings must build an Updater at APP_VERSION.
TEST(ProductUpdaterConfiguration, KeyAndEndpointAreUsable) {
  EXPECT_EQ(UPDATER_PUBKEY.size(), 152u);
  const auto key_file = base64_decode(UPDATER_PUBKEY);
  ASSERT_TRUE(key_file.ok());
  const auto key = parse_minisign_public_key(std::string(key_file->begin(), key_file->end()));
  EXPECT_TRUE(key.ok()) << key.error().message;

  const auto settings = make_app_settings();
  const auto updater = Updater::build(settings.facilities.at("updater"), {*parse_semver(APP_VERSION), "test", {}});
  EXPECT_TRUE(updater.ok()) << updater.error().message;
}

}  // namespace
}  // namespace lv::updater
