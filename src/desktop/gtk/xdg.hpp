// The user's XDG directories.
#pragma once

#include <string>

namespace lv::desktop::gtk {

std::string xdg_config_home();  // $XDG_CONFIG_HOME, else $HOME/.config
std::string xdg_runtime_dir();  // $XDG_RUNTIME_DIR, else a private folder under the temp dir

}  // namespace lv::desktop::gtk
