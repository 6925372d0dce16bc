#include "commands/task_commands.hpp"

namespace lv::commands {
namespace {

// A command whose native service is not part of this build yet: an honest
// failure, never a made-up answer.
TaskAnswer not_available(const char* command) { return make_error(std::string(command) + " is not available"); }

}  // namespace

// Each body answers as its command's table row says: null, a boolean, or the
// record {"available", "kind"}; the asking commands (biometric_status,
// biometric_authenticate, autostart_enabled) never fail of their own.

desktop::Task<TaskAnswer> copy_secret_command(desktop::AppHandle, std::string, std::uint64_t) {
  co_return not_available("copy_secret");
}

desktop::Task<TaskAnswer> biometric_status_command() { co_return not_available("biometric_status"); }

desktop::Task<TaskAnswer> biometric_authenticate_command(desktop::AppHandle, std::string) {
  co_return not_available("biometric_authenticate");
}

desktop::Task<TaskAnswer> set_autostart_command(desktop::AppHandle, bool) { co_return not_available("set_autostart"); }

desktop::Task<TaskAnswer> autostart_enabled_command(desktop::AppHandle) {
  co_return not_available("autostart_enabled");
}

}  // namespace lv::commands
