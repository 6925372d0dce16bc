// The shell's end of the page bridge: every call is decoded here once and
// passes the gate once; the gate's answer routes it to the event and window
// facilities served here, or to the application's handler.
#include <string_view>

#include "desktop/core.hpp"
#include "desktop/page_bridge.hpp"
#include "desktop/page_decode.hpp"

namespace lv::desktop::detail {
namespace {

// The text of a missing or mistyped argument of a facility command.
std::string bad_arg(std::string_view key, std::string_view command, std::string_view reason) {
  // For example, bad_arg("event", "listen", "expected a string") gives "invalid args `event` for
  // command `listen`: expected a string".
  std::string text = "invalid args `";
  text.append(key).append("` for command `").append(command).append("`: ").append(reason);
  return text;
}

// Gives null when the call has no JSON, when that JSON is not an object, or when the key is
// absent; callers treat all three as a missing argument.
Json* arg(PageCall& call, const char* key) {
  Json* j = call.json();
  if (!j || !j->is_object()) return nullptr;
  auto it = j->find(key);
  return it == j->end() ? nullptr : &*it;
}

// A required string argument, or the call is rejected.
const std::string* string_arg(PageCall& call, const char* key, std::string_view command) {
  // On a null result the call has already been rejected, so the caller only returns.
  const Json* v = arg(call, key);
  if (!v) {
    call.reject(bad_arg(key, command, "command " + std::string(command) + " missing required key " + key));
    return nullptr;
  }
  if (!v->is_string()) {
    call.reject(bad_arg(key, command, "expected a string"));
    return nullptr;
  }
  return v->get_ptr<const std::string*>();
}

std::shared_ptr<AppCore> app_of(const Window& window) { return window.core()->app(); }

void receive(const CallingFrame& frame, std::string command, Payload payload, const std::shared_ptr<AppCore>& app,
             Responder responder) {
  app->handle_page_call(PageCall(std::move(command), std::move(payload), frame.window, std::move(responder)),
                        GateView{frame.webview_label, call_origin(frame.top_url)});
}

}  // namespace

void receive_page_call(const CallingFrame& frame, const PageMessage& message, Responder responder) {
  auto app = app_of(frame.window);
  // The window's core holds only a weak reference to the application, so a call that arrives after
  // the application is gone is answered with kWindowClosed.
  if (!app) return responder(false, Json(kWindowClosed));
  auto payload = decode_payload(message);
  if (!payload) return responder(false, Json(payload.error().message));
  receive(frame, std::string(message.command), std::move(*payload), app, std::move(responder));
}

void receive_page_call(const CallingFrame& frame, std::string_view message_json, Responder responder) {
  auto app = app_of(frame.window);
  if (!app) return responder(false, Json(kWindowClosed));
  auto message = decode_message_json(message_json);
  if (!message) return responder(false, Json(message.error().message));
  receive(frame, std::move(message->command), std::move(message->payload), app, std::move(responder));
}

void AppCore::handle_page_call(PageCall call, const GateView& caller) {
  const std::string& name = call.command();
  // The gate also splits the name into a facility and a command, so nothing after this point
  // parses the name.
  auto target = context_.gate(GateCall{name, call.window().label(), caller.webview_label, caller.origin});
  if (!target) return call.reject(std::move(target.error().message));
  // Facility commands are served in the shell and never reach the application's handler.
  if (target->kind == CommandTarget::Kind::Facility) return serve_facility_command(call, *target);
  if (page_handler_ && page_handler_(call)) return;
  // Declined: the handler left the call as it was.
  if (!call.answered()) call.reject(command_not_found_text(CommandTarget{CommandTarget::Kind::Application, {}, name}));
}

void AppCore::serve_facility_command(PageCall& call, const CommandTarget& target) {
  // Only the event facility and the window's start_dragging are served here; any other facility
  // command gets the not-found text.
  if (target.facility == "event") return serve_event_command(call, target);
  if (target.facility == "window" && target.command == "start_dragging") {
    if (auto s = call.window().core()->backend().start_dragging(); !s) return call.reject(s.error().message);
    return call.resolve(nullptr);
  }
  call.reject(command_not_found_text(target));
}

void AppCore::serve_event_command(PageCall& call, const CommandTarget& target) {
  const std::string_view command = target.command;
  const auto& window = call.window();
  if (command == "listen") {
    const std::string* event = string_arg(call, "event", command);
    if (!event) return;
    if (!is_valid_event_name(*event)) return call.reject("invalid event name \"" + *event + "\"");
    // The listener belongs to the calling window's page only.
    EventId id = window.core()->add_page_listener(*event, next_event_id());
    call.resolve(id);
  } else if (command == "unlisten") {
    const Json* id = arg(call, "eventId");
    // Only an unsigned number is accepted, so a negative, fractional or string id is rejected
    // before any listener is removed.
    if (!id || !id->is_number_unsigned())
      return call.reject(bad_arg("eventId", command, "expected a listener id"));
    window.core()->remove_page_listener(id->get<EventId>());
    call.resolve(nullptr);
  } else if (command == "emit" || command == "emit_to") {
    const std::string* to = nullptr;
    // For emit_to, the target is checked before the event, so a call that lacks both reports the
    // missing target.
    if (command == "emit_to" && !(to = string_arg(call, "target", command))) return;
    const std::string* event = string_arg(call, "event", command);
    if (!event) return;
    // A call without a payload emits a default-constructed Json.
    static const Json kNoPayload;
    const Json* payload = arg(call, "payload");
    // `to` stays null for emit, which reaches the application listeners and every window; for
    // emit_to it limits delivery to the windows with that label.
    if (auto s = emit(*event, payload ? *payload : kNoPayload, to); !s) return call.reject(s.error().message);
    call.resolve(nullptr);
  } else {
    call.reject(command_not_found_text(target));
  }
}

}  // namespace lv::desktop::detail
