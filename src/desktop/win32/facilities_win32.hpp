// The Windows facilities of the Win32 backend. Internal to src/desktop.
#pragma once

#include <memory>
#include <string>

#include "base/result.hpp"
#include "desktop/facilities.hpp"

namespace lv::desktop::win32 {

class Win32Backend;

// Becomes the single instance of `identifier` in this user's session, or
// hands this process's arguments and working directory to the running one
// and ends the process with code 0.
Status setup_single_instance(Win32Backend& backend, const std::string& identifier, SingleInstanceCallback callback);

std::shared_ptr<Opener> make_opener();
// Each question a task dialog on a thread of its own (dialogs_win32.cpp).
std::shared_ptr<Dialogs> make_dialogs();
std::shared_ptr<Autostart> make_autostart(const AutostartConfig& config, const std::string& product_name);

// The user's roaming application-data folder (%APPDATA%); empty when Windows
// cannot name it.
std::string roaming_app_data();

}  // namespace lv::desktop::win32
