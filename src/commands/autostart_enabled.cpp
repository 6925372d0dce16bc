#include "commands/autostart_enabled.hpp"

#include "desktop/facilities.hpp"
#include "native/launch_at_login.hpp"

namespace lv::commands {

desktop::Task<bool> autostart_enabled(desktop::AppHandle app) {
  if (native::is_packaged()) {
    auto on = co_await app.spawn_blocking([] { return native::startup_task_enabled(); });
    co_return on.ok() && *on;
  }
  desktop::Autostart* facility = app.try_state<desktop::Autostart>();
  if (facility == nullptr) co_return false;
  Result<bool> on = facility->is_enabled();
  co_return on.ok() && *on;
}

}  // namespace lv::commands
