// A fresh directory of our own under the system's temporary folder.
#pragma once

#include <filesystem>
#include <string_view>

#include "base/result.hpp"

namespace lv::updater {

// Creates a new, uniquely named directory only its owner can enter (on
// Windows: the user, SYSTEM and the administrators, as in the user's own
// profile). Gives the system's message when it cannot be made.
Result<std::filesystem::path> make_temp_directory(std::string_view prefix);

// Creates `path` as a private directory: true when made, false when the name
// is taken, or the system's message.
Result<bool> create_private_directory(const std::filesystem::path& path);

}  // namespace lv::updater
