// What ShellExecuteW is given to start a verified installer in passive mode
// with the update marker.
#pragma once

#include <filesystem>
#include <string>

#include "updater/installer_kind.hpp"

namespace lv::updater {

struct InstallerCommand {
  std::wstring file;
  std::wstring parameters;
};

// An executable runs itself with "/P /UPDATE"; an MSI package goes through
// System32's msiexec.exe (under %SYSTEMROOT%) with
// `/i "package" /passive /promptrestart`.
InstallerCommand installer_command(const std::filesystem::path& installer, InstallerKind kind);

}  // namespace lv::updater
