/*
 * Turns a bridge message into a command payload and the calling page's URL into a gate origin.
 * Both message forms share the base64 decoding and the rule that null arguments read as an empty
 * object. Every decoding failure is reported as kInvalidBridgeMessage.
 */
#include "desktop/page_decode.hpp"

#include <utility>

#include "base/base64.hpp"
#include "base/url.hpp"
#include "desktop/local_origin.hpp"

namespace lv::desktop::detail {
namespace {

Error invalid_message() { return make_error(kInvalidBridgeMessage); }

Result<Payload> decode_bytes(std::string_view base64) {
  auto bytes = base64_decode(base64);
  if (!bytes) return invalid_message();
  return Payload(std::move(*bytes));
}

// Arguments given as null, or not at all, read as an empty object.
Json arguments_or_empty(Json args) { return args.is_null() ? Json::object() : std::move(args); }

}  // namespace

Result<Payload> decode_payload(const PageMessage& message) {
  // A byte body takes precedence: when bytes_base64 is set, args_json and text_args are ignored.
  if (message.bytes_base64) return decode_bytes(*message.bytes_base64);
  Json args;
  if (!message.args_json.empty()) {
    // With exceptions turned off, malformed text yields a discarded value instead of throwing.
    args = Json::parse(message.args_json, nullptr, false);
    if (args.is_discarded()) return invalid_message();
  }
  args = arguments_or_empty(std::move(args));
  if (message.text_args.empty()) return Payload(std::move(args));
  // Text members can only be merged into an object, so arguments such as [1] given with text
  // members fail. A text member replaces an args_json member that has the same key.
  if (!args.is_object()) return invalid_message();
  for (const TextArg& arg : message.text_args) args[std::string(arg.key)] = std::string(arg.value);
  return Payload(std::move(args));
}

Result<DecodedMessage> decode_message_json(std::string_view text) {
  Json message = Json::parse(text, nullptr, false);
  if (!message.is_object()) return invalid_message();
  auto command = message.find("command");
  if (command == message.end() || !command->is_string()) return invalid_message();
  DecodedMessage out{std::move(command->get_ref<std::string&>()), {}};
  // A "bytes" member that is not a string is ignored, and the message falls back to its "args".
  if (auto bytes = message.find("bytes"); bytes != message.end() && bytes->is_string()) {
    auto payload = decode_bytes(bytes->get_ref<const std::string&>());
    if (!payload) return payload.error();
    out.payload = std::move(*payload);
    return out;
  }
  auto args = message.find("args");
  out.payload = arguments_or_empty(args == message.end() ? Json() : std::move(*args));
  return out;
}

CallOrigin call_origin(std::string_view top_url) {
  auto url = parse_url(top_url);
  if (!url) return CallOrigin::remote("null");  // no page the gate can place
  if (url->scheme() == kLocalPageScheme && url->host() == kLocalPageOriginHost) return CallOrigin::local_page();
  std::string origin = url->origin();
  // An opaque origin stays "null" with no slash; any other origin gets a trailing "/".
  if (origin == "null") return CallOrigin::remote(std::move(origin));
  return CallOrigin::remote(origin + "/");
}

}  // namespace lv::desktop::detail
