// The process's own command line, which the shell takes when the application
// gives it none.
#pragma once

#include <string>
#include <vector>

namespace lv::desktop::detail {

// The process's own arguments, program path first.
std::vector<std::string> process_arguments();

}  // namespace lv::desktop::detail
