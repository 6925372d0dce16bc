#include "commands/biometric_status.hpp"

#include <utility>

namespace lv::commands {

desktop::Task<native::BiometricStatus> biometric_status(desktop::AppHandle app, AvailabilityCheck check) {
  // The Windows Runtime wait holds its thread: the blocking pool's.
  auto availability = co_await app.spawn_blocking(std::move(check));
  const bool available = availability.ok() && availability->has_value() && **availability == native::kHelloAvailable;
  co_return native::biometric_status_from(available);
}

}  // namespace lv::commands
