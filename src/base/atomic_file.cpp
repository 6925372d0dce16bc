#include "base/atomic_file.hpp"

#include <algorithm>
#include <filesystem>
#include <string>

#include "base/crypto.hpp"

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#endif

namespace lv {
namespace {

namespace fs = std::filesystem;

// The few file calls that differ between the systems. Each failure gives the
// system's reason as text.
#ifdef _WIN32
using Handle = HANDLE;
const Handle kNoFile = INVALID_HANDLE_VALUE;

std::wstring wide(const std::string& utf8) { return fs::path(std::u8string(utf8.begin(), utf8.end())).wstring(); }
std::string last_error() { return "error " + std::to_string(GetLastError()); }
bool already_exists() { return GetLastError() == ERROR_FILE_EXISTS || GetLastError() == ERROR_ALREADY_EXISTS; }

// CREATE_NEW fails on anything already there, a link included. The profile
// folders these files live in are the user's own; the new file inherits that.
Handle create_new(const std::string& path) {
  return CreateFileW(wide(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
}
bool write_all(Handle h, std::string_view data) {
  while (!data.empty()) {
    DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(data.size(), 1u << 30)), done = 0;
    if (!WriteFile(h, data.data(), chunk, &done, nullptr) || done == 0) return false;
    data.remove_prefix(done);
  }
  return true;
}
bool sync(Handle h) { return FlushFileBuffers(h) != 0; }
bool close_file(Handle h) { return CloseHandle(h) != 0; }
bool replace(const std::string& from, const std::string& to) {
  return MoveFileExW(wide(from).c_str(), wide(to).c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}
void remove_file(const std::string& path) { DeleteFileW(wide(path).c_str()); }
#else
using Handle = int;
const Handle kNoFile = -1;

std::string last_error() { return std::strerror(errno); }
bool already_exists() { return errno == EEXIST; }

Handle create_new(const std::string& path) {
  return ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
}
bool write_all(Handle fd, std::string_view data) {
  while (!data.empty()) {
    ssize_t n = ::write(fd, data.data(), data.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}
bool sync(Handle fd) { return ::fsync(fd) == 0; }
bool close_file(Handle fd) { return ::close(fd) == 0; }
bool replace(const std::string& from, const std::string& to) { return std::rename(from.c_str(), to.c_str()) == 0; }
void remove_file(const std::string& path) { ::unlink(path.c_str()); }
#endif

std::string random_suffix() {
  static const char kHex[] = "0123456789abcdef";
  std::string out;
  for (auto b : secure_random_bytes(8)) {
    out += kHex[b >> 4];
    out += kHex[b & 15];
  }
  return out;
}

}  // namespace

Status write_file_atomically(const std::string& path, std::string_view contents) {
  fs::path target(path);
  std::error_code ec;
  if (target.has_parent_path()) fs::create_directories(target.parent_path(), ec);
  if (ec) return make_error("cannot create " + target.parent_path().string() + ": " + ec.message());

  // A fixed temporary name can be taken in advance (by a link to another
  // file, say); a fresh random one, created exclusively, cannot.
  std::string tmp;
  Handle file = kNoFile;
  for (int attempt = 0; attempt < 8 && file == kNoFile; ++attempt) {
    tmp = path + "." + random_suffix() + ".tmp";
    file = create_new(tmp);
    if (file == kNoFile && !already_exists()) break;
  }
  if (file == kNoFile) return make_error("cannot write " + tmp + ": " + last_error());

  // On disk before it takes the old file's place: after a crash the file is
  // the old one or the new one.
  bool written = write_all(file, contents) && sync(file);
  std::string why = written ? std::string() : last_error();
  if (!close_file(file) && written) {
    written = false;
    why = last_error();
  }
  if (!written) {
    remove_file(tmp);
    return make_error("cannot write " + tmp + ": " + why);
  }
  if (!replace(tmp, path)) {
    why = last_error();
    remove_file(tmp);
    return make_error("cannot replace " + path + ": " + why);
  }
  return {};
}

}  // namespace lv
