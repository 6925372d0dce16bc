// Until the shell has one platform-neutral bridge entry, this decodes the
// message the way the GTK transport does and hands it to the core.
#include "desktop/win32/page_route.hpp"

#include "base/base64.hpp"
#include "base/url.hpp"
#include "desktop/core.hpp"
#include "desktop/local_origin.hpp"

namespace lv::desktop::win32 {
namespace {

constexpr const char* kInvalidMessage = "invalid bridge message";

CallOrigin origin_of(const std::string& page_url) {
  auto url = parse_url(page_url);
  if (!url) return CallOrigin::remote("null");
  if (url->scheme() == kLocalPageScheme && url->host() == kLocalPageOriginHost) return CallOrigin::local_page();
  return CallOrigin::remote(url->origin() + "/");
}

}  // namespace

void route_page_call(const Window& window, std::string_view webview_label, const std::string& top_url,
                     std::string_view message_json, Responder responder) {
  static_cast<void>(webview_label);  // one webview per window: the window's label
  auto app = window.core()->app();
  if (!app) return responder(false, "the window is closed");
  Json msg = Json::parse(message_json, nullptr, false);
  if (!msg.is_object() || !msg.contains("command") || !msg["command"].is_string())
    return responder(false, kInvalidMessage);
  Payload payload;
  if (msg.contains("bytes")) {
    if (!msg["bytes"].is_string()) return responder(false, kInvalidMessage);
    auto bytes = base64_decode(msg["bytes"].get<std::string>());
    if (!bytes) return responder(false, kInvalidMessage);
    payload = std::move(*bytes);
  } else {
    payload = msg.contains("args") && !msg["args"].is_null() ? std::move(msg["args"]) : Json::object();
  }
  app->handle_page_call(window, msg["command"].get<std::string>(), std::move(payload), origin_of(top_url),
                        std::move(responder));
}

}  // namespace lv::desktop::win32
