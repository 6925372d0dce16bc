// Decoding a message of the page-side bridge: its payload and the calling
// page's origin. Internal to the bridge core (src/desktop/bridge.cpp).
#pragma once

#include <string>
#include <string_view>

#include "base/result.hpp"
#include "desktop/app_builder.hpp"
#include "desktop/page_bridge.hpp"

namespace lv::desktop::detail {

// The payload of a split message: raw bytes decoded once into the buffer the
// command receives, or the arguments parsed once with the text members moved
// in. Fails with kInvalidBridgeMessage.
Result<Payload> decode_payload(const PageMessage& message);

// A message that arrives as one JSON text, parsed once.
struct DecodedMessage {
  std::string command;
  Payload payload;
};
Result<DecodedMessage> decode_message_json(std::string_view text);

// How the gate sees the page at `top_url`: a page of the local origin, the
// page's origin followed by "/", or "null" (no URL, or an opaque origin),
// which matches no remote grant.
CallOrigin call_origin(std::string_view top_url);

}  // namespace lv::desktop::detail
