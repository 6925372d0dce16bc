// The notice a Windows build without a web view shows in place of the web
// application. It is not one of localized_text's keys: that table holds the
// tray menu's and the update dialog's texts only.
#pragma once

#include <string_view>

#include "i18n/localized_text.hpp"

namespace lv::i18n {

std::string_view no_web_view_notice(TextLanguage language);

// In the language localized_text would choose now.
std::string_view no_web_view_notice();

}  // namespace lv::i18n
