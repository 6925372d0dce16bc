// No Windows app packages here, so no startup task: the road is never taken.
#include "native/startup_task.hpp"

namespace lv::native {

bool startup_task_enabled() { return false; }

lv::Status set_startup_task_enabled(bool) { return lv::make_error("startup tasks exist only in Windows app packages"); }

}  // namespace lv::native
