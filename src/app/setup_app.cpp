/*
 * Runs the start-up steps once the event loop begins. Failures in window and tray creation abort
 * setup, while a shortcut failure is only logged. The background work comes from a BackgroundWork
 * value, so the program's real work can be swapped out.
 */
#include "app/setup_app.hpp"

#include <cstdio>

#include "desktop/facilities.hpp"
#include "menu/tray.hpp"
#include "native/is_packaged.hpp"
#include "native/lock_watcher.hpp"
#include "oauth/deep_link.hpp"
#include "updater/update_check_loop.hpp"
#include "windows/window_operations.hpp"

namespace lv::app {

BackgroundWork program_background_work() {
  return {
      [](const desktop::AppHandle& app) {
        // Each system lock emits the lock-vault event; the emit's result is discarded.
        native::start_system_lock_watcher([app] { static_cast<void>(app.emit(menu::kLockVaultEvent, nullptr)); });
      },
      [] { return native::is_packaged(); },
      [](const desktop::AppHandle& app) { app.spawn(updater::update_check_loop(app)); },
  };
}

Status setup_app(const desktop::AppHandle& app) { return setup_app_with(app, program_background_work()); }

Status setup_app_with(const desktop::AppHandle& app, const BackgroundWork& work) {
  // A tray failure is returned as it is; the window builders return a Result, so their error is
  // taken out.
  if (auto tray = menu::build_tray(app); !tray) return tray;
  if (auto main = windows::build_main_window(app); !main) return main.error();
  if (auto quick = windows::build_quick_window(app); !quick) return quick.error();

  if (auto registered = app.state<desktop::GlobalShortcut>().register_shortcut(menu::kQuickShortcut); !registered) {
    std::fprintf(stderr, "global shortcut %s unavailable: %s\n", menu::kQuickShortcut, registered.error().message.c_str());
  }
  work.start_lock_watcher(app);
  if (!work.is_packaged()) work.spawn_update_task(app);
  // The listener stays for the life of the process: its id is not kept.
  app.state<desktop::DeepLink>().on_open_url([app](const desktop::Json& urls) { oauth::deep_link_listener(app, urls); });
  return {};
}

}  // namespace lv::app
