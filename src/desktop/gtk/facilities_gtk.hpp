// The platform facilities of the GTK backend. Internal to src/desktop.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "base/result.hpp"
#include "desktop/app_builder.hpp"
#include "desktop/facilities.hpp"

namespace lv::desktop::gtk {

class GtkBackend;

// Becomes the single instance of `identifier` for this user session, or hands
// this process's arguments to the running one and ends the process (code 0).
Status setup_single_instance(GtkBackend& backend, const std::string& identifier, SingleInstanceCallback callback);

std::shared_ptr<Opener> make_opener();
std::shared_ptr<Dialogs> make_dialogs(GtkBackend& backend);
std::shared_ptr<Autostart> make_autostart(const AutostartConfig& config, const std::string& product_name);
Result<std::shared_ptr<GlobalShortcut>> make_global_shortcut(GtkBackend& backend, ShortcutHandler handler);

// Serves `pages` (by path, "/index.html") under the local origin. Once per
// process: WebKit takes one registration of a scheme.
void register_local_scheme(const std::map<std::string, LocalPage>& pages);

// The languages every webview names to its pages; none given leaves WebKit's own.
void set_page_languages(const std::vector<std::string>& languages);

}  // namespace lv::desktop::gtk
