// The languages the webviews name to their pages. Left to itself WebKit
// takes the locale that the C library could load, so a language without an
// installed locale would read as English in the pages while the program's
// own texts follow the user's setting.
#include <webkit2/webkit2.h>

#include <string>
#include <vector>

#include "desktop/gtk/facilities_gtk.hpp"

namespace lv::desktop::gtk {

void set_page_languages(const std::vector<std::string>& languages) {
  if (languages.empty()) return;
  std::vector<const gchar*> list;
  list.reserve(languages.size() + 1);
  for (const auto& language : languages) list.push_back(language.c_str());
  list.push_back(nullptr);
  // Shared by every webview, all of which use the default context.
  webkit_web_context_set_preferred_languages(webkit_web_context_get_default(), list.data());
}

}  // namespace lv::desktop::gtk
