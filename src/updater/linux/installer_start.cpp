// Outside Windows the installer is started directly (an executable) or through
// an "msiexec" found on PATH (an MSI package), with the same parameters.
#include <spawn.h>
#include <sys/stat.h>

#include <string>
#include <system_error>
#include <vector>

#include "updater/installer_start.hpp"

extern char** environ;

namespace lv::updater {

Status start_installer(const std::filesystem::path& installer, InstallerKind kind) {
  std::vector<std::string> args;
  if (kind == InstallerKind::executable) {
    if (::chmod(installer.c_str(), S_IRWXU) != 0) return make_error(std::system_category().message(errno));
    args = {installer.string(), "/P", "/UPDATE"};
  } else {
    args = {"msiexec", "/i", installer.string(), "/passive", "/promptrestart"};
  }
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);

  pid_t pid = 0;
  const int rc = kind == InstallerKind::executable
                     ? ::posix_spawn(&pid, installer.c_str(), nullptr, nullptr, argv.data(), environ)
                     : ::posix_spawnp(&pid, "msiexec", nullptr, nullptr, argv.data(), environ);
  if (rc != 0) return make_error(std::system_category().message(rc));
  return {};
}

}  // namespace lv::updater
