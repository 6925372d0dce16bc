#include "base/utf8_path.hpp"

namespace lv {

// Names are bytes here, and the program's are UTF-8 already.
std::filesystem::path path_from_utf8(std::string_view utf8) { return std::filesystem::path(std::string(utf8)); }

std::string utf8_from_path(const std::filesystem::path& path) { return path.native(); }

}  // namespace lv
