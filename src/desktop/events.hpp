// Named events with a JSON payload, for application listeners and pages.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "desktop/json.hpp"

namespace lv::desktop {

using EventId = std::uint32_t;

struct Event {
  EventId id = 0;  // the listener's id
  std::string name;
  Json payload;
};

// Runs synchronously on the emitting thread, before the emit returns.
using EventHandler = std::function<void(const Event&)>;

// Event names are non-empty and made of ASCII letters, digits, '-', '/', ':'
// and '_' (for example "lock-vault", "deep-link://new-url").
bool is_valid_event_name(std::string_view name);

}  // namespace lv::desktop
