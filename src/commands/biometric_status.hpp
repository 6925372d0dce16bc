// biometric_status: whether Windows Hello can verify the user here and now.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include "desktop/app.hpp"
#include "desktop/runtime.hpp"
#include "native/biometric_status.hpp"
#include "native/hello.hpp"

namespace lv::commands {

// What asks Windows (on the blocking pool): the availability, or none.
using AvailabilityCheck = std::function<std::optional<std::int32_t>()>;

// Never fails: every failure reads as {"available":false,"kind":"none"}.
desktop::Task<native::BiometricStatus> biometric_status(desktop::AppHandle app,
                                                        AvailabilityCheck check = native::hello_availability_task);

}  // namespace lv::commands
