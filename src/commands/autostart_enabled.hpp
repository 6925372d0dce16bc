// autostart_enabled: whether launch at login is on.
#pragma once

#include "desktop/app.hpp"
#include "desktop/runtime.hpp"

namespace lv::commands {

// Packaged: the package's startup task (on the blocking pool). Otherwise the
// shell's launch-at-login facility. Every failure reads as false.
desktop::Task<bool> autostart_enabled(desktop::AppHandle app);

}  // namespace lv::commands
