#include "commands/task_commands.hpp"

#include <utility>

#include "commands/autostart_enabled.hpp"
#include "commands/biometric_authenticate.hpp"
#include "commands/biometric_status.hpp"
#include "commands/copy_secret.hpp"
#include "commands/set_autostart.hpp"

namespace lv::commands {

// Each answers as its command's table row says: null, a boolean, or the
// record {"available", "kind"}; the asking commands (biometric_status,
// biometric_authenticate, autostart_enabled) never fail of their own.

desktop::Task<TaskAnswer> copy_secret_command(desktop::AppHandle app, std::string text, std::uint64_t seconds) {
  co_return co_await copy_secret(std::move(app), std::move(text), seconds);
}

desktop::Task<TaskAnswer> biometric_status_command(desktop::AppHandle app) {
  const native::BiometricStatus status = co_await biometric_status(std::move(app));
  co_return desktop::Json{{"available", status.available}, {"kind", status.kind}};
}

desktop::Task<TaskAnswer> biometric_authenticate_command(desktop::AppHandle app, std::string reason) {
  co_return desktop::Json(co_await biometric_authenticate(std::move(app), std::move(reason)));
}

desktop::Task<TaskAnswer> set_autostart_command(desktop::AppHandle app, bool enabled) {
  const Status done = co_await set_autostart(std::move(app), enabled);
  if (!done) co_return done.error();
  co_return desktop::Json(nullptr);
}

desktop::Task<TaskAnswer> autostart_enabled_command(desktop::AppHandle app) {
  co_return desktop::Json(co_await autostart_enabled(std::move(app)));
}

}  // namespace lv::commands
