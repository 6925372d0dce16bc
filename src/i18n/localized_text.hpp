// The English and Spanish texts of the program's own native user interface:
// the tray menu and the update dialog. Pages carry their own texts.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lv::i18n {

enum class TextLanguage { English, Spanish };

// Spanish when the language name, lower-cased, begins with "es"; English
// otherwise, and when there is no language at all.
TextLanguage text_language_for(std::optional<std::string_view> ui_language);

// The language of the user's first preferred UI language, asked afresh.
TextLanguage user_text_language();

// The text of `key` in `language`; the empty text for a key not in the table.
// Keys match exactly (case-sensitive). Texts are UTF-8 constants.
std::string_view text_in(std::string_view key, TextLanguage language);

// The text of `key` in the user's first preferred UI language, asked afresh on
// every call (nothing is cached). Safe to call from any thread.
std::string_view localized_text(std::string_view key);

// The languages the webviews name to pages (navigator.language), so that a
// built-in page that picks its own language picks the one of these texts:
// the same first preferred UI language, or "en-US" when there is none, which
// these texts read as English. Asked afresh on every call.
std::vector<std::string> page_languages();

}  // namespace lv::i18n
