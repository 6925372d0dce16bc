#include "updater/installer_start.hpp"

#include <cstdlib>

namespace lv::updater {

Error hand_over_to_installer(const std::filesystem::path& installer, InstallerKind kind) {
  auto started = start_installer(installer, kind);
  if (!started) return started.error();
  // The installer replaces this program's files: leave now, without running
  // destructors or the shell's shutdown while other threads still work.
  std::_Exit(0);
}

}  // namespace lv::updater
