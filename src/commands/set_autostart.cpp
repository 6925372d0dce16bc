#include "commands/set_autostart.hpp"

#include "desktop/facilities.hpp"
#include "native/launch_at_login.hpp"

namespace lv::commands {

desktop::Task<Status> set_autostart(desktop::AppHandle app, bool enabled) {
  if (native::is_packaged()) {
    auto switched = co_await app.spawn_blocking([enabled] { return native::set_startup_task_enabled(enabled); });
    if (!switched.ok()) co_return switched.error();  // the job did not end normally
    co_return std::move(switched.value());
  }
  desktop::Autostart* facility = app.try_state<desktop::Autostart>();
  if (facility == nullptr) co_return make_error("launch at login is not available");
  co_return enabled ? facility->enable() : facility->disable();
}

}  // namespace lv::commands
