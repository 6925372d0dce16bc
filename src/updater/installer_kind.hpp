// Recognising a downloaded update by its first bytes.
#pragma once

#include <cstdint>
#include <span>

#include "base/result.hpp"

namespace lv::updater {

enum class PayloadKind { zip_archive, executable, msi_package };
enum class InstallerKind { executable, msi_package };

// "PK" 03 04 / 05 06 / 07 08, "MZ", or the compound-file signature of an MSI
// package; anything else (or fewer than two bytes) is "invalid updater binary format".
Result<PayloadKind> recognise_payload(std::span<const std::uint8_t> body);

}  // namespace lv::updater
