// A fresh directory of our own under the system's temporary folder.
#pragma once

#include <filesystem>

#include "base/result.hpp"

namespace lv::updater {

// Creates a new, uniquely named directory only its owner can enter. Gives the
// system's message when it cannot be made.
Result<std::filesystem::path> make_temp_directory(std::string_view prefix);

}  // namespace lv::updater
