// The setup hook: runs once on the main thread at the event loop's first
// event and creates what the program shows and runs in the background.
#pragma once

#include <functional>

#include "base/result.hpp"
#include "desktop/app.hpp"

namespace lv::app {

// In order: the tray, the main window, the quick window (a failure of any of
// these is returned and ends start-up); the global shortcut (a failure is one
// line on standard error); the system lock watcher; the update task when the
// process runs unpackaged; the deep-link listener.
Status setup_app(const desktop::AppHandle& app);

// The background work the hook starts, replaceable so tests can watch it.
struct BackgroundWork {
  std::function<void(const desktop::AppHandle&)> start_lock_watcher;
  std::function<bool()> is_packaged;  // asked afresh at each start
  std::function<void(const desktop::AppHandle&)> spawn_update_task;
};
BackgroundWork program_background_work();
Status setup_app_with(const desktop::AppHandle& app, const BackgroundWork& work);

}  // namespace lv::app
