// Writing a file of the update to disk, with the system's own error texts
// (errno's on POSIX, the Windows error code's on Windows).
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>

#include "base/result.hpp"

namespace lv::updater {

class OutputFile {
 public:
  // Creates the file, or empties an existing one.
  static Result<OutputFile> create(const std::filesystem::path& path);

  OutputFile(OutputFile&& other) noexcept : handle_(other.handle_) { other.handle_ = kClosed; }
  OutputFile& operator=(OutputFile&&) = delete;
  OutputFile(const OutputFile&) = delete;
  ~OutputFile();

  Status write(std::span<const std::uint8_t> bytes);
  // Reports what the system says when the last bytes cannot be put down.
  Status close();

 private:
  static constexpr std::intptr_t kClosed = -1;
  explicit OutputFile(std::intptr_t handle) : handle_(handle) {}
  std::intptr_t handle_;  // a file descriptor or a Windows file handle
};

// The whole of `bytes` as the file at `path`.
Status write_file(const std::filesystem::path& path, std::span<const std::uint8_t> bytes);

}  // namespace lv::updater
