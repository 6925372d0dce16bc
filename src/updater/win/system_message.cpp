/*
 * Converts between UTF-16 and UTF-8 and turns Win32 error codes into text; system_message formats
 * the code from the system table, then hands the trimmed result to to_utf8.
 */
#include "updater/win/system_message.hpp"

namespace lv::updater {

std::string to_utf8(const std::wstring& text) {
  if (text.empty()) return {};
  // The first call has no output buffer and only measures; the second fills a string of exactly
  // that length.
  const int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<std::size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), n, nullptr, nullptr);
  return out;
}

std::wstring to_utf16(const std::string& text) {
  if (text.empty()) return {};
  const int n = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring out(static_cast<std::size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), n);
  return out;
}

std::string system_message(DWORD code) {
  wchar_t* buffer = nullptr;
  const DWORD n = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0,
      reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  std::wstring message = n > 0 && buffer != nullptr ? std::wstring(buffer, n) : std::wstring();
  // With FORMAT_MESSAGE_ALLOCATE_BUFFER the system allocated the text, so it is released with
  // LocalFree.
  if (buffer != nullptr) LocalFree(buffer);
  // Strips trailing spaces and tab through carriage return, which covers the line end system
  // messages carry.
  while (!message.empty() && (message.back() == L' ' || (message.back() >= L'\t' && message.back() <= L'\r'))) {
    message.pop_back();
  }
  if (message.empty()) return "error " + std::to_string(code);
  return to_utf8(message);
}

}  // namespace lv::updater
