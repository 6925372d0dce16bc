/*
 * Chooses English or Spanish for the native texts from the first preferred UI language and looks
 * texts up by key in a fixed table. Returned views point into constant table entries, so they stay
 * valid for the whole run.
 */
#include "i18n/localized_text.hpp"

#include <array>
#include <utility>

#include "i18n/ui_language.hpp"

namespace lv::i18n {
namespace {

struct Entry {
  std::string_view key;
  std::string_view english;
  std::string_view spanish;
};

// "…" is U+2026, one character.
constexpr std::array<Entry, 12> kTexts{{
    {"open", "Open Larkvault", "Abrir Larkvault"},
    {"search", "Search\u2026", "Buscar\u2026"},
    {"lock", "Lock now", "Bloquear ahora"},
    {"quit", "Quit Larkvault", "Salir de Larkvault"},
    {"update_title", "A new version of Larkvault is available", "Hay una nueva versi\u00f3n de Larkvault"},
    {"update_body", "Do you want to update and restart now?", "\u00bfQuer\u00e9s actualizar y reiniciar ahora?"},
    {"update_ok", "Update and restart", "Actualizar y reiniciar"},
    {"later", "Later", "M\u00e1s tarde"},
    // Kept for the application menu's labels, although nothing shows them today.
    {"reload", "Reload", "Recargar"},
    {"edit", "Edit", "Edici\u00f3n"},
    {"view", "View", "Ver"},
    {"window", "Window", "Ventana"},
}};

char ascii_lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

// Only the first two letters count, in either case: "es-AR" and "ES" give Spanish, while "en-US",
// "e" and no language give English.
TextLanguage text_language_for(std::optional<std::string_view> ui_language) {
  if (ui_language && ui_language->size() >= 2 && ascii_lower((*ui_language)[0]) == 'e' &&
      ascii_lower((*ui_language)[1]) == 's') {
    return TextLanguage::Spanish;
  }
  return TextLanguage::English;
}

// A linear scan of the twelve entries; the first exact key match wins.
std::string_view text_in(std::string_view key, TextLanguage language) {
  for (const auto& entry : kTexts) {
    if (entry.key == key) return language == TextLanguage::Spanish ? entry.spanish : entry.english;
  }
  return {};
}

// The view built here refers to `language`, which outlives the call.
TextLanguage user_text_language() {
  const auto language = preferred_ui_language();
  return text_language_for(language ? std::optional<std::string_view>(*language) : std::nullopt);
}

std::string_view localized_text(std::string_view key) { return text_in(key, user_text_language()); }

// Gives the same preferred language, unchanged, so pages and native texts agree; "en-US" maps to
// English above.
std::vector<std::string> page_languages() {
  if (auto language = preferred_ui_language()) return {std::move(*language)};
  return {"en-US"};
}

}  // namespace lv::i18n
