// The page bridge's scripts. Internal to src/desktop.
#pragma once

namespace lv::desktop::gtk {

// The script world that holds the message handler and the relay; pages
// cannot reach it.
inline constexpr const char* kBridgeWorld = "larkvault-bridge";
// The message handler's name, visible only inside kBridgeWorld.
inline constexpr const char* kBridgeHandler = "larkvault";

// Main world, top frame, document start: window.__LARKVAULT_BRIDGE__.
extern const char* const kPageBridgeScript;
// kBridgeWorld, top frame, document start: relays the page's calls to the
// handler and the answers and events back.
extern const char* const kRelayScript;
// Main world, top frame: links with target "_blank" (or clicked with Ctrl or
// Shift) go to the opener's page command instead of opening a window.
extern const char* const kOpenerScript;

}  // namespace lv::desktop::gtk
