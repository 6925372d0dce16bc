#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "updater/temp_directory.hpp"

namespace lv::updater {

Result<bool> create_private_directory(const std::filesystem::path& path) {
  if (::mkdir(path.c_str(), S_IRWXU) != 0) {
    if (errno == EEXIST) return false;
    return make_error(std::system_category().message(errno));
  }
  // The umask may have taken some of the owner's rights.
  if (::chmod(path.c_str(), S_IRWXU) != 0) {
    const int code = errno;
    ::rmdir(path.c_str());
    return make_error(std::system_category().message(code));
  }
  return true;
}

}  // namespace lv::updater
