// set_autostart: switches launch at login on or off.
#pragma once

#include "base/result.hpp"
#include "desktop/app.hpp"
#include "desktop/runtime.hpp"

namespace lv::commands {

// The road is native::set_launch_at_login's. Success, or the error text.
desktop::Task<Status> set_autostart(desktop::AppHandle app, bool enabled);

}  // namespace lv::commands
