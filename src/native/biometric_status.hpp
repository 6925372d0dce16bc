// The answer of biometric_status.
#pragma once

#include <string>

namespace lv::native {

struct BiometricStatus {
  bool available = false;
  std::string kind = "none";  // "windowsHello" exactly when available
};

BiometricStatus biometric_status_from(bool available);

// Compact JSON, members in order: {"available":true,"kind":"windowsHello"}.
std::string serialize_biometric_status(const BiometricStatus& status);

}  // namespace lv::native
