// set_autostart: switches launch at login on or off.
#pragma once

#include "base/result.hpp"
#include "desktop/app.hpp"
#include "desktop/runtime.hpp"

namespace lv::commands {

// Packaged: the package's startup task (on the blocking pool). Otherwise the
// shell's launch-at-login facility. Success, or the error text.
desktop::Task<Status> set_autostart(desktop::AppHandle app, bool enabled);

}  // namespace lv::commands
