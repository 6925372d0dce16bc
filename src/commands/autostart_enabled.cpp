/*
 * Awaits the native launch-at-login query and returns its answer unchanged.
 */
#include "commands/autostart_enabled.hpp"

#include "native/launch_at_login.hpp"

namespace lv::commands {

desktop::Task<bool> autostart_enabled(desktop::AppHandle app) {
  co_return co_await native::launch_at_login_enabled(std::move(app));
}

}  // namespace lv::commands
