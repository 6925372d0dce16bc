// GTK's end of the page bridge: the relay script's messages, read from the
// JavaScript value WebKit hands over, go to the bridge core; its answers go
// back through WebKit's reply. Internal to src/desktop.
#pragma once

#include <memory>

#include "desktop/core.hpp"

typedef struct _JSCValue JSCValue;
typedef struct _WebKitScriptMessageReply WebKitScriptMessageReply;

namespace lv::desktop::gtk {

class GtkBackend;

// Main thread. `window` is null once the calling window has gone. Answers
// `reply` exactly once, on the main thread.
void receive_relay_message(GtkBackend& backend, const std::shared_ptr<detail::WindowCore>& window, JSCValue* message,
                           WebKitScriptMessageReply* reply);

}  // namespace lv::desktop::gtk
