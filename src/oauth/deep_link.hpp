// The sign-in's return: deep links of our scheme, as the deep-link facility
// reports them, land the main window on a page of the web application.
#pragma once

#include "base/url.hpp"
#include "desktop/json.hpp"

namespace lv::desktop {
class AppHandle;
}

namespace lv::oauth {

// The listener of "deep-link://new-url". `payload` must be a list of URL
// texts; anything else, or any element that is not a URL, makes the whole
// event be ignored. The URLs are handled in order.
void deep_link_listener(const desktop::AppHandle& app, const desktop::Json& payload);

// Decides the landing path for one link (clearing an abandoned sign-in) and
// shows the main window on it. Links that are not sign-in links of this
// application change nothing.
void handle_oauth_deep_link(const desktop::AppHandle& app, const Url& url);

}  // namespace lv::oauth
