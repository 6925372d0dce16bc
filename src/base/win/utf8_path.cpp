#include "base/utf8_path.hpp"

#include "base/win/text.hpp"

namespace lv {

// Our own conversions, not the standard library's char8_t ones: those throw
// on a sequence they cannot convert.
std::filesystem::path path_from_utf8(std::string_view utf8) { return std::filesystem::path(to_utf16(utf8)); }

std::string utf8_from_path(const std::filesystem::path& path) { return to_utf8(path.native()); }

}  // namespace lv
