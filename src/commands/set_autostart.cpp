#include "commands/set_autostart.hpp"

#include "native/launch_at_login.hpp"

namespace lv::commands {

// Awaits native::set_launch_at_login with the moved app handle and returns its status unchanged.
desktop::Task<Status> set_autostart(desktop::AppHandle app, bool enabled) {
  co_return co_await native::set_launch_at_login(std::move(app), enabled);
}

}  // namespace lv::commands
