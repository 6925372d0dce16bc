#include <cstdlib>
#include <string_view>

#include "i18n/ui_language.hpp"

namespace lv::i18n {
namespace {

std::string_view env(const char* name) {
  const char* value = std::getenv(name);
  return value ? std::string_view(value) : std::string_view();
}

// "es_AR.UTF-8@euro" -> "es-AR"; "C", "POSIX" and empty names -> none.
std::optional<std::string> language_tag(std::string_view locale) {
  locale = locale.substr(0, locale.find_first_of(".@"));
  if (locale.empty() || locale == "C" || locale == "POSIX") return std::nullopt;
  std::string tag(locale);
  for (char& c : tag) {
    if (c == '_') c = '-';
  }
  return tag;
}

}  // namespace

std::optional<std::string> preferred_ui_language() {
  // LANGUAGE lists languages in order of preference; its first non-empty entry counts.
  std::string_view list = env("LANGUAGE");
  while (!list.empty()) {
    const auto colon = list.find(':');
    if (auto tag = language_tag(list.substr(0, colon))) return tag;
    if (colon == std::string_view::npos) break;
    list.remove_prefix(colon + 1);
  }
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const auto value = env(name);
    if (!value.empty()) return language_tag(value);
  }
  return std::nullopt;
}

}  // namespace lv::i18n
