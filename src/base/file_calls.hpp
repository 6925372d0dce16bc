// The few file calls of write_file_atomically that differ between the
// systems. Each failure is read through last_error() at once, before any
// other call can overwrite the system's reason.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace lv::file_calls {

// A file descriptor or a Windows file handle.
using Handle = std::intptr_t;
inline constexpr Handle kNoFile = -1;

// Creates the file only where nothing is, not even a link, private to the
// user (or inheriting the user's own folder's rights on Windows).
Handle create_new(const std::string& path);
bool write_all(Handle file, std::string_view data);
bool sync(Handle file);
bool close_file(Handle file);
bool replace(const std::string& from, const std::string& to);
void remove_file(const std::string& path);

// The last failure's reason as text, and whether it was a name already taken.
std::string last_error();
bool already_exists();

}  // namespace lv::file_calls
