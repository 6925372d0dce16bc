// Paths as the program holds them, UTF-8 text, and as the standard library
// hands them to the system. Under mingw-w64 a std::filesystem::path made from
// a std::string, its .string(), and a file stream opened by a std::string all
// go through the ANSI code page, which mangles "José" and cannot hold "雪" at
// all: every path the program names a file by crosses here instead.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace lv {

// On Windows the UTF-16 of `utf8`, invalid sequences read as U+FFFD; on Linux
// the bytes as they are. Never throws.
std::filesystem::path path_from_utf8(std::string_view utf8);

// The reverse: a lone surrogate in a Windows name reads as U+FFFD.
std::string utf8_from_path(const std::filesystem::path& path);

}  // namespace lv
