// The platform-neutral end of the page bridge, for backends (gtk/, win32/,
// fake/); app code never includes this header.
//
// A backend's transport hands every message of the page-side bridge to
// receive_page_call together with what only the backend can know of the
// caller. The core decodes the message once, asks the command gate once and
// routes the call by the gate's answer: to the application's page-command
// handler, to one of the shell's facilities, or back as "not found". Every
// call is answered exactly once through the responder, on whichever thread
// answers it: a backend that must answer on its own thread posts there.
//
//   // On the main thread, in the page host's message callback:
//   detail::receive_page_call({window, window.label(), top_frame_url},
//                             R"({"command":"show_main","args":{"path":"/app"}})",
//                             [reply](bool ok, Json value) { ... });
#pragma once

#include <optional>
#include <span>
#include <string_view>

#include "desktop/page_call.hpp"
#include "desktop/window.hpp"

namespace lv::desktop::detail {

// The caller, as the backend alone can tell it.
struct CallingFrame {
  const Window& window;            // the window that holds the calling webview
  std::string_view webview_label;  // the calling webview
  // The top frame's URL, read where the page cannot forge it (the bridge's
  // own script world, the host's record of the committed document). The gate
  // judges the call by this page's origin; pages of the shell's local origin
  // are its Local pages.
  std::string_view top_url;
};

// A member of the arguments object that the transport carried as plain text.
struct TextArg {
  std::string_view key;
  std::string_view value;  // UTF-8
};

// One message of the page-side bridge, split by the transport into its parts
// and not yet decoded. The views need only outlive the call of
// receive_page_call.
struct PageMessage {
  std::string_view command;  // as invoked
  // The arguments as JSON text; empty when the page gave none (they read as
  // an empty object, as does null).
  std::string_view args_json;
  // Members of the arguments object carried beside args_json as they are, so
  // that a long text is neither escaped nor parsed on its way; args_json then
  // holds the object's other members.
  std::span<const TextArg> text_args;
  // A raw byte body (base64, standard alphabet) instead of arguments.
  std::optional<std::string_view> bytes_base64;
};

// The answer to a call whose window has gone.
inline constexpr const char* kWindowClosed = "the window is closed";
// The answer to a message that the core cannot decode.
inline constexpr const char* kInvalidBridgeMessage = "invalid bridge message";

// Main thread.
void receive_page_call(const CallingFrame& frame, const PageMessage& message, Responder responder);

// The same for a transport that carries the whole message as one JSON text:
// {"command": "...", "args": <JSON>} or {"command": "...", "bytes": "<base64>"}.
void receive_page_call(const CallingFrame& frame, std::string_view message_json, Responder responder);

}  // namespace lv::desktop::detail
