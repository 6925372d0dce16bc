// The user's first preferred user-interface language, as a language name such
// as "es-AR" or "en-US"; none when the system names none or cannot be asked.
// Asked of the system afresh on every call.
//
// Windows: the first entry of GetUserPreferredUILanguages (MUI_LANGUAGE_NAME).
// Elsewhere: the first language of the POSIX locale settings, in the order
// gettext reads them: LANGUAGE (a colon-separated list), then LC_ALL,
// LC_MESSAGES, LANG; an empty variable counts as unset, "C" and "POSIX" name no
// language, and a locale name is written as a language tag ("es_AR.UTF-8"
// gives "es-AR").
#pragma once

#include <optional>
#include <string>

namespace lv::i18n {

std::optional<std::string> preferred_ui_language();

}  // namespace lv::i18n
