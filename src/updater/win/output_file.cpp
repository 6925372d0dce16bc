/*
 * Wraps a Win32 file handle opened for writing: create makes or truncates the file with no
 * sharing, write pushes a span through in pieces, and close releases the handle once, so the
 * destructor then has nothing left to close.
 */
#include <windows.h>

#include <algorithm>

#include "updater/output_file.hpp"
#include "updater/win/error_text.hpp"

namespace lv::updater {
namespace {

HANDLE as_handle(std::intptr_t value) { return reinterpret_cast<HANDLE>(value); }

}  // namespace

Result<OutputFile> OutputFile::create(const std::filesystem::path& path) {
  const HANDLE file =
      CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return last_windows_error();
  return OutputFile(reinterpret_cast<std::intptr_t>(file));
}

OutputFile::~OutputFile() {
  if (handle_ != kClosed) CloseHandle(as_handle(handle_));
}

Status OutputFile::write(std::span<const std::uint8_t> bytes) {
  while (!bytes.empty()) {
    // WriteFile counts in DWORD: larger bodies go down in pieces.
    const DWORD piece = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), DWORD{1} << 30));
    DWORD written = 0;
    if (!WriteFile(as_handle(handle_), bytes.data(), piece, &written, nullptr)) return last_windows_error();
    // Advances by the count WriteFile reports, so a partial write carries on from where it
    // stopped.
    bytes = bytes.subspan(written);
  }
  return {};
}

Status OutputFile::close() {
  const HANDLE file = as_handle(handle_);
  // The handle is marked closed before CloseHandle, so even a failed close leaves nothing for the
  // destructor to close again.
  handle_ = kClosed;
  if (!CloseHandle(file)) return last_windows_error();
  return {};
}

}  // namespace lv::updater
