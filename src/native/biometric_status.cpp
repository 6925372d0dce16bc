/*
 * Builds the biometric status record and its JSON form; kind is windowsHello exactly when
 * available, otherwise none.
 */
#include "native/biometric_status.hpp"

namespace lv::native {

BiometricStatus biometric_status_from(bool available) {
  return BiometricStatus{available, available ? "windowsHello" : "none"};
}

nlohmann::json biometric_status_json(const BiometricStatus& status) {
  return nlohmann::json{{"available", status.available}, {"kind", status.kind}};
}

}  // namespace lv::native
