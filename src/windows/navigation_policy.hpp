// The page hooks of both windows: which navigations proceed, which new
// windows open, and which loads go to the system's handler instead.
#pragma once

#include <string>

#include "base/url.hpp"
#include "desktop/app.hpp"
#include "desktop/window.hpp"
#include "desktop/window_builder.hpp"

namespace lv::windows {

// Before a navigation, by scheme alone: Allow proceeds; External hands the URL
// to the system's handler and refuses; Block refuses.
bool navigation_handler(const desktop::AppHandle& app, const Url& url);

// A page of the main window asks for a new window. Only a payment provider's
// https page opens inside the application (the shell's popup); everything else
// that may leave goes to the system's handler, and the rest is refused.
desktop::NewWindowResponse new_window_handler(const desktop::AppHandle& app, const Url& url,
                                              const desktop::NewWindowFeatures& features);

// At load start: a foreign page goes to the system's handler, and the window
// goes back to the page it came from.
void page_load_handler(const desktop::Window& webview, const Url& url, desktop::PageLoadPhase phase);
void open_external_on_load(const desktop::AppHandle& app, const desktop::Window& webview, const Url& url);

// The hooks as the window builder takes them: the shell hands URL texts; a
// text that does not parse as a URL is refused and acted on nowhere.
desktop::NavigationHook navigation_hook(const desktop::AppHandle& app);
desktop::NewWindowHook new_window_hook(const desktop::AppHandle& app);
desktop::PageLoadHook page_load_hook();

}  // namespace lv::windows
