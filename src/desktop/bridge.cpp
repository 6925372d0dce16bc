// The shell's end of the page bridge: every call passes the gate first; the
// event and window facilities are served here, application commands go to
// the registered handler.
#include <string_view>

#include "desktop/core.hpp"

namespace lv::desktop::detail {
namespace {

constexpr std::string_view kPluginPrefix = "plugin:";

std::string not_found(std::string_view name) { return "Command " + std::string(name) + " not found"; }

// The text of a missing or mistyped argument of a facility command.
std::string bad_arg(std::string_view key, std::string_view command, std::string_view reason) {
  return "invalid args `" + std::string(key) + "` for command `" + std::string(command) + "`: " + std::string(reason);
}

const Json* arg(const PageCall& call, const char* key) {
  const Json* j = call.json();
  if (!j || !j->is_object()) return nullptr;
  auto it = j->find(key);
  return it == j->end() ? nullptr : &*it;
}

// A required string argument, or the call is rejected.
const std::string* string_arg(PageCall& call, const char* key, std::string_view command) {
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

}  // namespace

void AppCore::handle_page_call(const Window& window, std::string command, Payload payload, const CallOrigin& origin,
                               Responder responder) {
  PageCall call(std::move(command), std::move(payload), window, std::move(responder));
  const std::string& name = call.command();
  if (auto verdict = context_.gate(GateCall{name, window.label(), call.webview_label(), origin}); !verdict) {
    call.reject(verdict.error().message);
    return;
  }
  if (std::string_view(name).substr(0, kPluginPrefix.size()) == kPluginPrefix) {
    std::string_view rest = std::string_view(name).substr(kPluginPrefix.size());
    auto bar = rest.find('|');
    std::string_view facility = rest.substr(0, bar);
    std::string_view cmd = bar == std::string_view::npos ? std::string_view() : rest.substr(bar + 1);
    cmd = cmd.substr(0, cmd.find('|'));
    if (facility == "event") {
      serve_event_command(call, std::string(cmd));
    } else if (facility == "window" && cmd == "start_dragging") {
      if (auto s = window.core()->backend().start_dragging(); !s) {
        call.reject(s.error().message);
      } else {
        call.resolve(nullptr);
      }
    } else {
      call.reject(not_found(cmd));
    }
    return;
  }
  bool handled = page_handler_ && page_handler_(call);
  if (!handled && !call.answered()) call.reject(not_found(name));
}

void AppCore::serve_event_command(PageCall& call, const std::string& command) {
  const auto& window = call.window();
  if (command == "listen") {
    const std::string* event = string_arg(call, "event", command);
    if (!event) return;
    if (!is_valid_event_name(*event)) return call.reject("invalid event name \"" + *event + "\"");
    EventId id = window.core()->add_page_listener(*event, next_event_id());
    call.resolve(id);
  } else if (command == "unlisten") {
    const Json* id = arg(call, "eventId");
    if (!id || !id->is_number_unsigned())
      return call.reject(bad_arg("eventId", command, "expected a listener id"));
    window.core()->remove_page_listener(id->get<EventId>());
    call.resolve(nullptr);
  } else if (command == "emit" || command == "emit_to") {
    const std::string* target = nullptr;
    if (command == "emit_to" && !(target = string_arg(call, "target", command))) return;
    const std::string* event = string_arg(call, "event", command);
    if (!event) return;
    const Json* payload = arg(call, "payload");
    if (auto s = emit(*event, payload ? *payload : Json(nullptr), target); !s) return call.reject(s.error().message);
    call.resolve(nullptr);
  } else {
    call.reject(not_found(command));
  }
}

}  // namespace lv::desktop::detail
