/*
 * Returns the user's first preferred Windows UI language name as UTF-8, or none when Windows names
 * none or a call fails.
 */
#include <windows.h>

#include <string>
#include <vector>

#include "menu/ui_language.hpp"

namespace lv {

std::optional<std::string> preferred_ui_language() {
  ULONG count = 0;
  ULONG length = 0;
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
  // Sizes the UTF-8 text first; passing the exact wide length leaves the terminating null out, so
  // `utf8` holds just the name.
  const int size = WideCharToMultiByte(CP_UTF8, 0, first.data(), static_cast<int>(first.size()), nullptr, 0,
                                       nullptr, nullptr);
  if (size <= 0) return std::nullopt;
  std::string utf8(static_cast<size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, first.data(), static_cast<int>(first.size()), utf8.data(), size, nullptr,
                      nullptr);
  return utf8;
}

}  // namespace lv
