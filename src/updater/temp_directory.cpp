/*
 * Makes a new private directory under the system temporary folder. Its name is the prefix plus 12
 * random bytes in base64url, which is 16 characters.
 */
#include "updater/temp_directory.hpp"

#include <string>
#include <system_error>

#include "base/base64.hpp"
#include "base/crypto.hpp"

namespace lv::updater {

Result<std::filesystem::path> make_temp_directory(std::string_view prefix) {
  std::error_code ec;
  const auto root = std::filesystem::temp_directory_path(ec);
  if (ec) return make_error(ec.message());
  for (int attempt = 0; attempt < 16; ++attempt) {
    const auto path = root / (std::string(prefix) + base64url_encode(secure_random_bytes(12)));
    // A failure other than a name clash ends the search at once. A taken name only leads to
    // another attempt.
    auto created = create_private_directory(path);
    if (!created) return created.error();
    if (*created) return path;
  }
  return make_error(std::make_error_code(std::errc::file_exists).message());
}

}  // namespace lv::updater
