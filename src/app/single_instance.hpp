// A second launch of the program, as the running instance sees it.
#pragma once

#include <string>
#include <vector>

#include "desktop/app.hpp"

namespace lv::app {

// Hands the second launch's arguments (program path first) to the deep-link
// facility, which acts on one deep link of our scheme, then brings the main
// window to the front. The working directory is not used.
void single_instance_callback(const desktop::AppHandle& app, std::vector<std::string> args, std::string cwd);

}  // namespace lv::app
