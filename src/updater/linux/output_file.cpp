/*
 * Wraps a POSIX descriptor for writing a download. create opens an owner-only file, truncating any
 * existing one. write loops until every byte is written. close, or else the destructor, releases
 * the descriptor.
 */
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "updater/output_file.hpp"

namespace lv::updater {
namespace {

// Falls back to EIO when errno is zero, as after a write that returned 0, so the message never
// reads as success.
Error errno_text() { return make_error(std::system_category().message(errno != 0 ? errno : EIO)); }

}  // namespace

Result<OutputFile> OutputFile::create(const std::filesystem::path& path) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return errno_text();
  return OutputFile(fd);
}

OutputFile::~OutputFile() {
  if (handle_ != kClosed) ::close(static_cast<int>(handle_));
}

Status OutputFile::write(std::span<const std::uint8_t> bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(static_cast<int>(handle_), bytes.data(), bytes.size());
    // A write interrupted by a signal is simply retried.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return errno_text();
    // A partial write advances the span: 10 bytes written of 16 leave 6 for the next call.
    bytes = bytes.subspan(static_cast<std::size_t>(n));
  }
  return {};
}

Status OutputFile::close() {
  const int fd = static_cast<int>(handle_);
  // Marked closed before close runs, so the destructor never closes the descriptor again, even
  // when close fails.
  handle_ = kClosed;
  if (::close(fd) != 0) return errno_text();
  return {};
}

}  // namespace lv::updater
