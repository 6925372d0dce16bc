/*
 * Converts between UTF-8 and UTF-16 with the Win32 conversion calls, in pieces of at most 2^30
 * units. Each piece is sized by a first call and then written onto the end of the output.
 * system_message and error_message turn error codes into UTF-8 text through FormatMessageW.
 */
#include "base/win/text.hpp"

#include <climits>
#include <string>

namespace lv {
namespace {

// The conversion functions count in int: longer texts go through in pieces,
// cut where no character is split.
constexpr std::size_t kPiece = std::size_t{1} << 30;

bool is_utf8_continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }
bool is_high_surrogate(wchar_t c) { return c >= 0xD800 && c <= 0xDBFF; }

}  // namespace

std::string to_utf8(std::wstring_view text) {
  std::string out;
  while (!text.empty()) {
    std::size_t take = text.size();
    if (take > kPiece) {
      take = kPiece;
      // A piece that would end on a high surrogate is shortened by one unit, so the pair goes
      // whole into the next piece.
      if (is_high_surrogate(text[take - 1])) --take;
    }
    // With no buffer, the call only returns the size the piece needs.
    const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(take), nullptr, 0, nullptr,
                                         nullptr);
    const std::size_t at = out.size();
    out.resize(at + static_cast<std::size_t>(size));
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(take), out.data() + at, size, nullptr, nullptr);
    text.remove_prefix(take);
  }
  return out;
}

std::wstring to_utf16(std::string_view text) {
  std::wstring out;
  while (!text.empty()) {
    std::size_t take = text.size();
    if (take > kPiece) {
      take = kPiece;
      // text[take] is the first byte of the next piece. While it is a continuation byte, the cut
      // moves back; at most three times, since a character has no more than three. The cut then
      // falls before a lead byte.
      for (int back = 0; back < 3 && is_utf8_continuation(text[take]); ++back) --take;
    }
    const int size = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(take), nullptr, 0);
    const std::size_t at = out.size();
    out.resize(at + static_cast<std::size_t>(size));
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(take), out.data() + at, size);
    text.remove_prefix(take);
  }
  return out;
}

std::string system_message(DWORD code, HMODULE messages_from) {
  DWORD flags = FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS;
  HMODULE module = messages_from;
  // The bit marks an NTSTATUS folded into an HRESULT. Cleared, it gives back the NTSTATUS, whose
  // words are in ntdll's message table.
  if ((code & FACILITY_NT_BIT) != 0) {
    code &= ~static_cast<DWORD>(FACILITY_NT_BIT);
    module = GetModuleHandleW(L"ntdll.dll");
  }
  if (module != nullptr) flags |= FORMAT_MESSAGE_FROM_HMODULE;
  wchar_t* buffer = nullptr;
  const DWORD length = FormatMessageW(flags, module, code, 0, reinterpret_cast<LPWSTR>(&buffer), 0, nullptr);
  std::wstring_view message;
  if (buffer != nullptr) message = std::wstring_view(buffer, length);
  // Strips trailing spaces and tab through carriage return, which takes off the line break that
  // FormatMessage ends its text with.
  while (!message.empty() && (message.back() == L' ' || (message.back() >= L'\t' && message.back() <= L'\r'))) {
    message.remove_suffix(1);
  }
  std::string out = to_utf8(message);
  // The buffer FormatMessage allocated is freed only after to_utf8 has copied the text out of it.
  if (buffer != nullptr) LocalFree(buffer);
  return out;
}

std::string error_message(DWORD code) {
  std::string message = code == 0 ? std::string() : system_message(code);
  return message.empty() ? "error " + std::to_string(code) : message;
}

}  // namespace lv
