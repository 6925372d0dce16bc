// No Windows app packages here: launch at login is always the shell's
// launch-at-login facility, and the startup task is never asked for.
#include "native/launch_at_login.hpp"

namespace lv::native {

bool is_packaged() { return false; }

bool startup_task_enabled() { return false; }

lv::Status set_startup_task_enabled(bool) { return lv::make_error("startup tasks exist only in Windows app packages"); }

}  // namespace lv::native
