/*
 * The Windows side of file_calls. Paths arrive as UTF-8 and are widened through path_from_utf8
 * before each wide-character call. A Handle is the Win32 HANDLE from create_new, cast back by
 * as_handle for write_all, sync and close_file. Failures are read afterwards through last_error or
 * already_exists, which look at GetLastError, so they must be asked before another call changes
 * it.
 */
#include "base/file_calls.hpp"

#include <windows.h>

#include <algorithm>

#include "base/utf8_path.hpp"

namespace lv::file_calls {
namespace {

HANDLE as_handle(Handle file) { return reinterpret_cast<HANDLE>(file); }

std::wstring wide(const std::string& utf8) { return path_from_utf8(utf8).native(); }

}  // namespace

std::string last_error() { return "error " + std::to_string(GetLastError()); }
bool already_exists() { return GetLastError() == ERROR_FILE_EXISTS || GetLastError() == ERROR_ALREADY_EXISTS; }

// CREATE_NEW fails on anything already there, a link included. The profile
// folders these files live in are the user's own; the new file inherits that.
Handle create_new(const std::string& path) {
  return reinterpret_cast<Handle>(
      CreateFileW(wide(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
}

bool write_all(Handle file, std::string_view data) {
  while (!data.empty()) {
    // WriteFile counts in DWORD, so each call writes at most 2^30 bytes: a 3 GiB string goes out
    // in three calls.
    DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(data.size(), 1u << 30)), done = 0;
    // A call that reports success but writes nothing counts as a failure, so the loop cannot spin
    // forever.
    if (!WriteFile(as_handle(file), data.data(), chunk, &done, nullptr) || done == 0) return false;
    data.remove_prefix(done);
  }
  return true;
}

bool sync(Handle file) { return FlushFileBuffers(as_handle(file)) != 0; }
bool close_file(Handle file) { return CloseHandle(as_handle(file)) != 0; }
bool replace(const std::string& from, const std::string& to) {
  // Replaces an existing `to`. The call returns only once the move has been flushed to disk.
  return MoveFileExW(wide(from).c_str(), wide(to).c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}
// A failed delete is not reported.
void remove_file(const std::string& path) { DeleteFileW(wide(path).c_str()); }

}  // namespace lv::file_calls
