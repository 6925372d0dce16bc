// Run under Wine, whose preferred UI language follows LC_ALL: ctest starts
// this test once per language with LC_ALL set and the expected results in
// LV_EXPECT_UI_LANGUAGE and LV_EXPECT_OPEN_TEXT.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "i18n/localized_text.hpp"
#include "i18n/ui_language.hpp"

namespace lv::i18n {
namespace {

std::string expected(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

TEST(WindowsUiLanguage, FirstPreferredLanguageChoosesTheTexts) {
  const auto language = preferred_ui_language();
  ASSERT_TRUE(language.has_value());
  EXPECT_EQ(*language, expected("LV_EXPECT_UI_LANGUAGE"));
  EXPECT_EQ(localized_text("open"), expected("LV_EXPECT_OPEN_TEXT"));
  EXPECT_EQ(localized_text("Open"), "");
}

}  // namespace
}  // namespace lv::i18n
