// The update task as the application spawns it (only when not running from a
// Windows app package): `app.spawn(lv::updater::update_check_loop(app))`.
#pragma once

#include "desktop/app.hpp"
#include "desktop/runtime.hpp"

namespace lv::updater {

// Never completes: a cycle at once, then one six hours after each cycle ends.
desktop::Task<void> update_check_loop(desktop::AppHandle app);

}  // namespace lv::updater
