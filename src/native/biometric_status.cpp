#include "native/biometric_status.hpp"

#include <nlohmann/json.hpp>

namespace lv::native {

BiometricStatus biometric_status_from(bool available) {
  return BiometricStatus{available, available ? "windowsHello" : "none"};
}

std::string serialize_biometric_status(const BiometricStatus& status) {
  return std::string("{\"available\":") + (status.available ? "true" : "false") +
         ",\"kind\":" + nlohmann::json(status.kind).dump() + "}";
}

}  // namespace lv::native
