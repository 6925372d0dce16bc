// The POSIX locale settings stand in for the Windows UI-language list; the
// Windows lookup is tested under Wine (tests/wine).
#include "i18n/ui_language.hpp"

#include <gtest/gtest.h>

#include <cstdlib>

#include "i18n/localized_text.hpp"
#include "i18n/no_web_view_notice.hpp"

namespace lv::i18n {
namespace {

// The order here is the order of precedence: LANGUAGE first, then LC_ALL, LC_MESSAGES and LANG.
constexpr const char* kVariables[] = {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"};

struct Environment {
  const char* language;
  const char* lc_all;
  const char* lc_messages;
  const char* lang;
};

// Sets all four variables every time, unsetting those given as null, so no case inherits values
// from the one before.
void set_environment(const Environment& e) {
  const char* values[] = {e.language, e.lc_all, e.lc_messages, e.lang};
  for (int i = 0; i < 4; ++i) {
    if (values[i]) {
      setenv(kVariables[i], values[i], 1);
    } else {
      unsetenv(kVariables[i]);
    }
  }
}

// The encoding and any @ modifier are dropped, and the underscore becomes a hyphen. An empty entry
// before LANGUAGE's colon is passed over. C and POSIX give no language, and C in LC_ALL ends the
// search even with LANG set.
TEST(UiLanguage, FirstLanguageOfTheLocaleSettings) {
  const struct {
    Environment env;
    std::optional<std::string> expected;
  } cases[] = {
      {{nullptr, nullptr, nullptr, "es_AR.UTF-8"}, "es-AR"},
      {{nullptr, nullptr, "pt_BR.UTF-8", "es_AR.UTF-8"}, "pt-BR"},
      {{nullptr, "en_US.UTF-8", "es_ES", "es_AR.UTF-8"}, "en-US"},
      {{"es_ES:en", "en_US.UTF-8", nullptr, nullptr}, "es-ES"},
      {{"en_US:es_ES", nullptr, nullptr, "es_AR.UTF-8"}, "en-US"},  // only the first entry counts
      {{":ca_ES", nullptr, nullptr, nullptr}, "ca-ES"},
      {{"", "", "", "es_MX.UTF-8"}, "es-MX"},  // empty counts as unset
      {{nullptr, nullptr, nullptr, "de_DE.ISO-8859-15@euro"}, "de-DE"},
      {{nullptr, "C.UTF-8", nullptr, "es_AR.UTF-8"}, std::nullopt},
      {{nullptr, nullptr, nullptr, "POSIX"}, std::nullopt},
      {{nullptr, nullptr, nullptr, nullptr}, std::nullopt},
  };
  for (const auto& c : cases) {
    set_environment(c.env);
    EXPECT_EQ(preferred_ui_language(), c.expected)
        << (c.env.language ? c.env.language : "-") << " " << (c.env.lc_all ? c.env.lc_all : "-") << " "
        << (c.env.lc_messages ? c.env.lc_messages : "-") << " " << (c.env.lang ? c.env.lang : "-");
  }
}

// localized_text reads the settings anew on each call, so changing the environment between calls
// changes the answer.
TEST(UiLanguage, LocalizedTextFollowsTheSettingOnEveryCall) {
  set_environment({nullptr, nullptr, nullptr, "es_ES.UTF-8"});
  EXPECT_EQ(localized_text("lock"), "Bloquear ahora");
  set_environment({"en_US:es_ES", nullptr, nullptr, "es_ES.UTF-8"});
  EXPECT_EQ(localized_text("lock"), "Lock now");
  set_environment({nullptr, nullptr, nullptr, nullptr});
  EXPECT_EQ(localized_text("quit"), "Quit Larkvault");
  EXPECT_EQ(localized_text("Open"), "");
}

// The notice is not in the text table but speaks the language its texts would.
TEST(UiLanguage, TheNoWebViewNoticeFollowsTheSameChoice) {
  set_environment({nullptr, nullptr, nullptr, "es_AR.UTF-8"});
  EXPECT_EQ(no_web_view_notice(), no_web_view_notice(TextLanguage::Spanish));
  set_environment({"pt_BR:es_AR", nullptr, nullptr, "es_AR.UTF-8"});
  EXPECT_EQ(no_web_view_notice(), no_web_view_notice(TextLanguage::English));
  EXPECT_NE(no_web_view_notice(TextLanguage::English), no_web_view_notice(TextLanguage::Spanish));
}

// The pages are told the language the texts above are chosen by.
TEST(UiLanguage, PagesHearTheLanguageOfTheTexts) {
  // LANGUAGE still counts when LANG is C.
  set_environment({"es_AR", nullptr, nullptr, "C.UTF-8"});
  EXPECT_EQ(page_languages(), std::vector<std::string>{"es-AR"});
  set_environment({nullptr, "C.UTF-8", nullptr, "es_AR.UTF-8"});
  // With no preferred language the pages hear en-US, matching the English texts chosen in that
  // case.
  EXPECT_EQ(page_languages(), std::vector<std::string>{"en-US"});
}

}  // namespace
}  // namespace lv::i18n
