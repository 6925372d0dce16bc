// The answer of biometric_status.
#pragma once

#include <string>

#include <nlohmann/json.hpp>

namespace lv::native {

struct BiometricStatus {
  bool available = false;
  std::string kind = "none";  // "windowsHello" exactly when available
};

BiometricStatus biometric_status_from(bool available);

// The page's answer: {"available":true,"kind":"windowsHello"}, or false and
// "none". The one place this record becomes JSON.
nlohmann::json biometric_status_json(const BiometricStatus& status);

}  // namespace lv::native
