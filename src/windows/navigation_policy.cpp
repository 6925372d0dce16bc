/*
 * Decides for the window hooks what a URL does: navigations are judged by scheme alone, while new
 * windows and page loads use the fuller classify_url, so an http or https page outside the app may
 * start navigating and is then handed to the system's handler when its load starts.
 */
#include "windows/navigation_policy.hpp"

#include "desktop/facilities.hpp"
#include "windows/url_class.hpp"

namespace lv::windows {
namespace {

// Hands the URL to the system's handler for it; a failure changes nothing.
void open_in_system(const desktop::AppHandle& app, const Url& url) {
  // Without an Opener state nothing happens, and the result of open_url is dropped.
  if (auto* opener = app.try_state<desktop::Opener>()) static_cast<void>(opener->open_url(std::string(url.href())));
}

}  // namespace

bool navigation_handler(const desktop::AppHandle& app, const Url& url) {
  switch (classify_url_scheme(url)) {
    case UrlClass::Allow:
      return true;
    case UrlClass::External:
      open_in_system(app, url);
      return false;
    case UrlClass::Block:
      return false;
  }
  // Reached only for a value outside the enum.
  return false;
}

desktop::NewWindowResponse new_window_handler(const desktop::AppHandle& app, const Url& url,
                                              const desktop::NewWindowFeatures& /*features*/) {
  switch (classify_url(url)) {
    case UrlClass::Allow:
      // Even the app's own pages go to the system's handler instead of a second window; only
      // payment pages stay inside.
      if (is_payment_host(url)) return desktop::NewWindowResponse::allow;
      open_in_system(app, url);
      return desktop::NewWindowResponse::deny;
    case UrlClass::External:
      open_in_system(app, url);
      return desktop::NewWindowResponse::deny;
    case UrlClass::Block:
      return desktop::NewWindowResponse::deny;
  }
  return desktop::NewWindowResponse::deny;
}

void page_load_handler(const desktop::Window& webview, const Url& url, desktop::PageLoadPhase phase) {
  // Only the started phase acts; later phases of the same load do nothing.
  if (phase == desktop::PageLoadPhase::started) open_external_on_load(webview.app(), webview, url);
}

void open_external_on_load(const desktop::AppHandle& app, const desktop::Window& webview, const Url& url) {
  // Allowed pages load; blocked ones were refused before they started.
  if (classify_url(url) != UrlClass::External) return;
  open_in_system(app, url);
  // The script's result is ignored; going back returns the window to the page the navigation left.
  static_cast<void>(webview.eval("history.back()"));
}

desktop::NavigationHook navigation_hook(const desktop::AppHandle& app) {
  return [app](const std::string& text) {
    const auto url = parse_url(text);
    return url.ok() && navigation_handler(app, *url);
  };
}

desktop::NewWindowHook new_window_hook(const desktop::AppHandle& app) {
  return [app](const std::string& text, const desktop::NewWindowFeatures& features) {
    const auto url = parse_url(text);
    return url.ok() ? new_window_handler(app, *url, features) : desktop::NewWindowResponse::deny;
  };
}

desktop::PageLoadHook page_load_hook() {
  return [](const desktop::Window& webview, const std::string& text, desktop::PageLoadPhase phase) {
    if (const auto url = parse_url(text)) page_load_handler(webview, *url, phase);
  };
}

}  // namespace lv::windows
