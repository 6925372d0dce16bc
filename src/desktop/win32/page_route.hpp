// Where the page host's bridge messages enter the shell. Internal to
// src/desktop.
#pragma once

#include <string>
#include <string_view>

#include "desktop/page_call.hpp"
#include "desktop/window.hpp"

namespace lv::desktop::win32 {

// Hands one bridge message of `window`'s page to the shell: the message is
// decoded, the gate judges it by `top_url` (the top frame's URL as the page
// host knows it) and it is routed to its command. Every message is answered
// once through `responder`, possibly on another thread. Main thread.
//   message_json: {"command": "...", "args": <JSON>} or {"command": "...", "bytes": "<base64>"}
void route_page_call(const Window& window, std::string_view webview_label, const std::string& top_url,
                     std::string_view message_json, Responder responder);

}  // namespace lv::desktop::win32
