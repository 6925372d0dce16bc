/*
 * Turns Win32 codes and HRESULTs into WindowsError values, turns those into one-line UTF-8 texts,
 * and converts between UTF-8 and UTF-16. When the error carries an error object, its description
 * is used; otherwise the system message table is read. Either text loses its trailing whitespace
 * and is followed by the code in hexadecimal.
 */
#include "native/win/windows_error.hpp"

#include <cstdio>

#include "native/win/restricted_error_info.hpp"

namespace lv::native::win {
namespace {

using Microsoft::WRL::ComPtr;

// Owns a BSTR handed out by an error object.
struct Bstr {
  BSTR value = nullptr;
  ~Bstr() { SysFreeString(value); }
  // Null and zero-length both count as no text, so the caller falls through to the next
  // description.
  bool empty() const { return value == nullptr || SysStringLen(value) == 0; }
  std::wstring text() const { return value ? std::wstring(value, SysStringLen(value)) : std::wstring(); }
};

std::wstring system_message(HRESULT code) {
  DWORD id = static_cast<DWORD>(code);
  DWORD flags = FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS;
  HMODULE ntdll = nullptr;
  // Example: 0xD0000022 has the NT bit set, so id becomes 0xC0000022 and is looked up in ntdll's
  // table. If ntdll's handle cannot be had, the system table is asked instead.
  if ((id & FACILITY_NT_BIT) != 0) {
    // An NTSTATUS folded into an HRESULT: its text lives among ntdll's messages.
    id &= ~static_cast<DWORD>(FACILITY_NT_BIT);
    ntdll = GetModuleHandleW(L"ntdll.dll");
    if (ntdll != nullptr) flags |= FORMAT_MESSAGE_FROM_HMODULE;
  }
  wchar_t* buffer = nullptr;
  // With ALLOCATE_BUFFER the call allocates the text and stores its address in buffer, hence the
  // cast of &buffer. On failure buffer stays null and the message is empty.
  const DWORD length = FormatMessageW(flags, ntdll, id, 0, reinterpret_cast<LPWSTR>(&buffer), 0, nullptr);
  std::wstring message;
  if (buffer != nullptr) {
    message.assign(buffer, length);
    LocalFree(buffer);
  }
  return message;
}

std::wstring error_info_message(IErrorInfo* info) {
  ComPtr<RestrictedErrorInfo> restricted;
  if (SUCCEEDED(info->QueryInterface(kIidRestrictedErrorInfo, reinterpret_cast<void**>(restricted.GetAddressOf())))) {
    Bstr description, restricted_description, capability_sid;
    HRESULT code = S_OK;
    if (SUCCEEDED(restricted->GetErrorDetails(&description.value, &code, &restricted_description.value,
                                              &capability_sid.value))) {
      // The restricted description comes first, then the plain one. If both are empty, the generic
      // GetDescription below is tried.
      if (!restricted_description.empty()) return restricted_description.text();
      if (!description.empty()) return description.text();
    }
  }
  Bstr description;
  if (SUCCEEDED(info->GetDescription(&description.value))) return description.text();
  return {};
}

bool is_trailing_space(wchar_t c) { return (c >= 0x09 && c <= 0x0D) || c == 0x20; }

}  // namespace

WindowsError last_win32_error() { return win32_error(GetLastError()); }

// HRESULT_FROM_WIN32 maps 0 to S_OK and puts other codes in the Win32 facility, e.g. 5 becomes
// 0x80070005.
WindowsError win32_error(DWORD code) { return WindowsError{HRESULT_FROM_WIN32(code), nullptr}; }

WindowsError com_error(HRESULT code) {
  WindowsError error{code, nullptr};
  // Takes the thread's error information (and clears it), so that a later
  // failure cannot be described with this one's text.
  if (GetErrorInfo(0, error.info.GetAddressOf()) != S_OK) error.info.Reset();
  return error;
}

std::string windows_error_text(const WindowsError& error) {
  std::wstring message = error.info ? error_info_message(error.info.Get()) : system_message(error.code);
  while (!message.empty() && is_trailing_space(message.back())) message.pop_back();
  char code[16];
  // Eight upper-case hex digits, e.g. E_POINTER gives "0x80004003". With no message, this alone is
  // the text.
  std::snprintf(code, sizeof code, "0x%08lX", static_cast<unsigned long>(static_cast<DWORD>(error.code)));
  if (message.empty()) return code;
  return to_utf8(message) + " (" + code + ")";
}

std::string to_utf8(std::wstring_view text) {
  if (text.empty()) return {};
  // This first call only measures. An empty input returns early because a zero length would make
  // the call fail.
  const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr,
                                       nullptr);
  std::string out(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), size, nullptr, nullptr);
  return out;
}

std::wstring to_utf16(std::string_view text) {
  // The conversion functions count in int: longer texts go through in pieces
  // cut before a UTF-8 lead byte, so no character is split.
  constexpr std::size_t kPiece = 1u << 30;
  std::wstring out;
  while (!text.empty()) {
    std::size_t take = text.size();
    if (take > kPiece) {
      take = kPiece;
      // Steps back over at most three continuation bytes (10xxxxxx), so the piece ends just before
      // the lead byte of the character that straddles the cut.
      for (int back = 0; back < 3 && (static_cast<unsigned char>(text[take]) & 0xC0) == 0x80; ++back) --take;
    }
    const int size = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(take), nullptr, 0);
    const std::size_t at = out.size();
    out.resize(at + static_cast<std::size_t>(size));
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(take), out.data() + at, size);
    text.remove_prefix(take);
  }
  return out;
}

}  // namespace lv::native::win
