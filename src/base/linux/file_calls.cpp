/*
 * Thin wrappers over POSIX calls, where a Handle is a file descriptor cast to int. Failures leave
 * their cause in errno, so last_error and already_exists must run right after the failing call,
 * before anything else can change errno.
 */
#include "base/file_calls.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace lv::file_calls {

std::string last_error() { return std::strerror(errno); }
bool already_exists() { return errno == EEXIST; }

Handle create_new(const std::string& path) {
  // O_EXCL fails on an existing name, and already_exists then reports true. O_NOFOLLOW refuses a
  // symlink as the last component. Mode 0600 gives the owner alone access.
  return ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
}

bool write_all(Handle file, std::string_view data) {
  const int fd = static_cast<int>(file);
  while (!data.empty()) {
    ssize_t n = ::write(fd, data.data(), data.size());
    if (n < 0 && errno == EINTR) continue;
    // A write that makes no progress is treated as a failure, so the loop cannot spin forever.
    if (n <= 0) return false;
    data.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

bool sync(Handle file) { return ::fsync(static_cast<int>(file)) == 0; }
bool close_file(Handle file) { return ::close(static_cast<int>(file)) == 0; }
bool replace(const std::string& from, const std::string& to) { return std::rename(from.c_str(), to.c_str()) == 0; }
// A failed unlink is ignored.
void remove_file(const std::string& path) { ::unlink(path.c_str()); }

}  // namespace lv::file_calls
