/*
 * Classifies a downloaded update by comparing its leading bytes with three fixed signatures, tried
 * in the order zip, executable, MSI. A body that matches none of them is an error.
 */
#include "updater/installer_kind.hpp"

#include <algorithm>
#include <array>

namespace lv::updater {

Result<PayloadKind> recognise_payload(std::span<const std::uint8_t> body) {
  // Each check tests the length first, so a short body is never read past its end. A three-byte
  // body starting "PK" falls through to the later checks.
  if (body.size() >= 4 && body[0] == 'P' && body[1] == 'K') {
    const std::uint8_t a = body[2];
    const std::uint8_t b = body[3];
    if ((a == 3 && b == 4) || (a == 5 && b == 6) || (a == 7 && b == 8)) return PayloadKind::zip_archive;
  }
  if (body.size() >= 2 && body[0] == 'M' && body[1] == 'Z') return PayloadKind::executable;
  static constexpr std::array<std::uint8_t, 8> kCompoundFile = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
  if (body.size() >= kCompoundFile.size() && std::equal(kCompoundFile.begin(), kCompoundFile.end(), body.begin())) {
    return PayloadKind::msi_package;
  }
  return make_error("invalid updater binary format");
}

}  // namespace lv::updater
