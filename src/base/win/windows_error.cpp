#include "base/win/windows_error.hpp"

#include <cstdio>

#include "base/win/restricted_error_info.hpp"
#include "base/win/text.hpp"

namespace lv {
namespace {

using Microsoft::WRL::ComPtr;

// Owns a BSTR handed out by an error object.
struct Bstr {
  BSTR value = nullptr;
  ~Bstr() { SysFreeString(value); }
  bool empty() const { return value == nullptr || SysStringLen(value) == 0; }
  std::wstring text() const { return value ? std::wstring(value, SysStringLen(value)) : std::wstring(); }
};

std::wstring error_info_message(IErrorInfo* info) {
  ComPtr<RestrictedErrorInfo> restricted;
  if (SUCCEEDED(info->QueryInterface(kIidRestrictedErrorInfo, reinterpret_cast<void**>(restricted.GetAddressOf())))) {
    Bstr description, restricted_description, capability_sid;
    HRESULT code = S_OK;
    if (SUCCEEDED(restricted->GetErrorDetails(&description.value, &code, &restricted_description.value,
                                              &capability_sid.value))) {
      if (!restricted_description.empty()) return restricted_description.text();
      if (!description.empty()) return description.text();
    }
  }
  Bstr description;
  if (SUCCEEDED(info->GetDescription(&description.value))) return description.text();
  return {};
}

std::string trimmed(std::string text) {
  while (!text.empty() && (text.back() == ' ' || (text.back() >= '\t' && text.back() <= '\r'))) text.pop_back();
  return text;
}

}  // namespace

WindowsError last_win32_error() { return win32_error(GetLastError()); }

WindowsError win32_error(DWORD code) { return WindowsError{HRESULT_FROM_WIN32(code), nullptr}; }

WindowsError com_error(HRESULT code) {
  WindowsError error{code, nullptr};
  // Takes the thread's error information (and clears it), so that a later
  // failure cannot be described with this one's text.
  if (GetErrorInfo(0, error.info.GetAddressOf()) != S_OK) error.info.Reset();
  return error;
}

void release_error_info() {
  ComPtr<IErrorInfo> left;
  GetErrorInfo(0, left.GetAddressOf());
}

std::string windows_error_text(const WindowsError& error) {
  // A call that failed without an error code has no message: the system's
  // words for code 0 say that all went well.
  std::string message;
  if (error.info) {
    message = trimmed(to_utf8(error_info_message(error.info.Get())));
  } else if (error.code != 0) {
    message = system_message(static_cast<DWORD>(error.code));
  }
  char code[16];
  std::snprintf(code, sizeof code, "0x%08lX", static_cast<unsigned long>(static_cast<DWORD>(error.code)));
  if (message.empty()) return code;
  return message + " (" + code + ")";
}

}  // namespace lv
