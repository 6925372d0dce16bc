// Replacing a small file all at once, safely in a folder others may write to.
#pragma once

#include <string>
#include <string_view>

#include "base/result.hpp"

namespace lv {

// Creates the file's folder when missing, writes `contents` to a new file
// beside `path` and renames it over `path`: a reader sees the old file or the
// new one, never a torn one. The new file is created exclusively under a
// random name, never through a link planted there, and readable by its owner
// only; `path` itself is replaced, not followed, when it is a link.
// Errors read "cannot create <folder>: ...", "cannot write <file>: ..." or
// "cannot replace <path>: ...".
Status write_file_atomically(const std::string& path, std::string_view contents);

}  // namespace lv
