// autostart_enabled: whether launch at login is on.
#pragma once

#include "desktop/app.hpp"
#include "desktop/runtime.hpp"

namespace lv::commands {

// The road is native::launch_at_login_enabled's. Every failure reads as false.
desktop::Task<bool> autostart_enabled(desktop::AppHandle app);

}  // namespace lv::commands
