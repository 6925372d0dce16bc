/*
 * Tests the text table. text_language_for picks Spanish or English from an optional language tag,
 * and text_in gives a key's text in either language, or empty text for keys the table lacks.
 */
#include "i18n/localized_text.hpp"

#include <gtest/gtest.h>

#include <string>

namespace lv::i18n {
namespace {

// Only the language part decides: es in any letter case, alone or before a hyphen, is Spanish.
// ca-ES and eu-ES stay English despite the ES region, and a lone e, an empty tag and no tag fall
// back to English.
TEST(TextLanguage, SpanishOnlyForLanguagesBeginningWithEs) {
  const struct {
    std::optional<std::string_view> language;
    TextLanguage expected;
  } cases[] = {
      {"es-ES", TextLanguage::Spanish},  {"es-419", TextLanguage::Spanish}, {"ES-MX", TextLanguage::Spanish},
      {"es", TextLanguage::Spanish},     {"eS", TextLanguage::Spanish},     {"en-US", TextLanguage::English},
      {"pt-BR", TextLanguage::English},  {"ca-ES", TextLanguage::English},  {"eu-ES", TextLanguage::English},
      {"e", TextLanguage::English},      {"", TextLanguage::English},       {std::nullopt, TextLanguage::English},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(text_language_for(c.language), c.expected) << c.language.value_or("(none)");
  }
}

TEST(TextLookup, EveryKeyInBothLanguages) {
  const struct {
    std::string_view key, english, spanish;
  } table[] = {
      {"open", "Open Larkvault", "Abrir Larkvault"},
      {"search", "Search\u2026", "Buscar\u2026"},
      {"lock", "Lock now", "Bloquear ahora"},
      {"quit", "Quit Larkvault", "Salir de Larkvault"},
      {"update_title", "A new version of Larkvault is available", "Hay una nueva versi\u00f3n de Larkvault"},
      {"update_body", "Do you want to update and restart now?", "\u00bfQuer\u00e9s actualizar y reiniciar ahora?"},
      {"update_ok", "Update and restart", "Actualizar y reiniciar"},
      {"later", "Later", "M\u00e1s tarde"},
      {"reload", "Reload", "Recargar"},
      {"edit", "Edit", "Edici\u00f3n"},
      {"view", "View", "Ver"},
      {"window", "Window", "Ventana"},
  };
  // Each row is checked in both languages, so a key missing from either one shows up.
  for (const auto& row : table) {
    EXPECT_EQ(text_in(row.key, TextLanguage::English), row.english) << row.key;
    EXPECT_EQ(text_in(row.key, TextLanguage::Spanish), row.spanish) << row.key;
  }
}

// Matching is exact: a different case, a trailing space or newline, and names that are not keys
// all give empty text in both languages.
TEST(TextLookup, UnknownKeysGiveTheEmptyText) {
  for (auto key : {"Open", "OPEN", "open ", "", "reload\n", "separator", "no_web_view"}) {
    EXPECT_TRUE(text_in(key, TextLanguage::English).empty()) << key;
    EXPECT_TRUE(text_in(key, TextLanguage::Spanish).empty()) << key;
  }
}

TEST(TextLookup, SearchIsSevenCharactersEndingInOneEllipsis) {
  for (auto language : {TextLanguage::English, TextLanguage::Spanish}) {
    const std::string_view text = text_in("search", language);
    // Six ASCII letters and U+2026 (three UTF-8 bytes).
    EXPECT_EQ(text.size(), 6u + 3u);
    EXPECT_TRUE(text.ends_with("\xE2\x80\xA6")) << text;
  }
}

}  // namespace
}  // namespace lv::i18n
