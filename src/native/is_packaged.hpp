// Whether the process runs from a Windows app package. Such a process is
// installed and updated by the package's own means: launch at login goes
// through the package's startup task, and the program's updater stays off.
#pragma once

namespace lv::native {

// Asked afresh on every call; an unexpected answer of the system counts as
// packaged. Never packaged outside Windows.
bool is_packaged();

}  // namespace lv::native
