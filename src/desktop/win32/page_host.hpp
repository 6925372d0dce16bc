// The page host: what shows a window's web content. The Win32 backend talks
// to web content only through this face, so the web engine stays one
// replaceable piece: the program ships a host that shows a native notice (no
// web engine is built here), and a test executable links a scripted one.
// Every call and hook runs on the main thread. Internal to src/desktop.
#pragma once

#include <windows.h>

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "desktop/events.hpp"
#include "desktop/json.hpp"
#include "desktop/page_call.hpp"
#include "desktop/window_builder.hpp"

namespace lv::desktop::win32 {

// What the host reports to its window. The host calls these; it never
// reaches the application itself.
struct PageHostHooks {
  // Before every top-level navigation, the window's own included; false
  // stops it before anything of the new page loads.
  std::function<bool(const std::string& url)> navigation;
  // A page asks for a new window (window.open, a link to a new tab). allow:
  // the host opens its own popup window on `url`, with neither the bridge nor
  // the application's hooks; deny: nothing opens.
  NewWindowHook new_window;
  // A top-level document started (the previous one's listeners are gone
  // with it) or finished loading.
  std::function<void(const std::string& url, PageLoadPhase phase)> page_load;
  // One message of the page-side bridge, as JSON text, with the URL of the
  // top frame as the host itself knows it (never as the page says it). The
  // responder may be called on any thread.
  std::function<void(const std::string& top_url, std::string_view message_json, Responder responder)> page_call;
};

class PageHost {
 public:
  virtual ~PageHost() = default;
  // Starts loading `url` in the top frame (the navigation hook decides).
  virtual void load(const std::string& url) = 0;
  // Runs `script` in the current top-frame document.
  virtual void eval(const std::string& script) = 0;
  // Hands an event to the page's listeners `ids` ({ event, id, payload } each).
  virtual void deliver_event(const std::string& event, const std::vector<EventId>& ids, const Json& payload) = 0;
  // The window's client area changed (physical pixels).
  virtual void fit(const RECT& client) = 0;
};

struct PageHostSettings {
  HWND parent = nullptr;  // the window the host draws in
  std::string label;      // the window's (and its webview's) label
  // Run in the top frame of every document, before the page's own scripts.
  std::vector<std::string> initialization_scripts;
  PageHostHooks hooks;
};

using PageHostFactory = std::function<std::unique_ptr<PageHost>(PageHostSettings settings)>;

}  // namespace lv::desktop::win32
