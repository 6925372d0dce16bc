// Starting a verified installer, and the hand-over that ends the program.
#pragma once

#include <filesystem>

#include "base/result.hpp"
#include "updater/installer_kind.hpp"

namespace lv::updater {

// Starts the installer in passive mode with the update marker: an executable
// gets "/P" "/UPDATE"; an MSI package goes through msiexec with "/i" path
// "/passive" "/promptrestart". Gives the system's message when it cannot start.
Status start_installer(const std::filesystem::path& installer, InstallerKind kind);

// Starts the installer and, once it runs, ends the process at once with exit
// code 0 (no shutdown of the shell). Returns only the failure to start.
Error hand_over_to_installer(const std::filesystem::path& installer, InstallerKind kind);

}  // namespace lv::updater
