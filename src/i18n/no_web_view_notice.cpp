/*
 * Returns the no-web-view notice as constant text, Spanish when asked for and English for every
 * other language.
 */
#include "i18n/no_web_view_notice.hpp"

namespace lv::i18n {

std::string_view no_web_view_notice(TextLanguage language) {
  if (language == TextLanguage::Spanish) {
    return "Esta compilaci\u00f3n de Larkvault no tiene vista web (Microsoft Edge WebView2), as\u00ed que no puede "
           "mostrar la aplicaci\u00f3n web de Larkvault. El men\u00fa de la bandeja y el atajo siguen funcionando.";
  }
  return "This build of Larkvault has no web view (Microsoft Edge WebView2), so it cannot show the Larkvault web "
         "application. The tray menu and the shortcut still work.";
}

// Asks for the user's language afresh on each call, as localized_text does.
std::string_view no_web_view_notice() { return no_web_view_notice(user_text_language()); }

}  // namespace lv::i18n
