/*
 * Asks Windows for the user's preferred UI language names and returns the first one as UTF-8.
 */
#include <windows.h>

#include <string>
#include <vector>

#include "base/win/text.hpp"
#include "i18n/ui_language.hpp"

namespace lv::i18n {

std::optional<std::string> preferred_ui_language() {
  ULONG count = 0;
  ULONG length = 0;
  // The first call, with no buffer, only learns the list's length in wide characters.
  if (!GetUserPreferredUILanguages(MUI_LANGUAGE_NAME, &count, nullptr, &length) || length == 0) {
    return std::nullopt;
  }
  // A double-null-terminated list of names; only the first one counts.
  std::vector<wchar_t> names(length);
  if (!GetUserPreferredUILanguages(MUI_LANGUAGE_NAME, &count, names.data(), &length) || count == 0) {
    return std::nullopt;
  }
  const std::wstring first(names.data());
  if (first.empty()) return std::nullopt;
  return to_utf8(first);
}

}  // namespace lv::i18n
