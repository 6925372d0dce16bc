// The update's directory gets an explicit, protected access list: the user,
// SYSTEM and the administrators (what the user's own profile grants), so the
// installer cannot be swapped by another account even when the temporary
// folder is a shared one.
#include <windows.h>
#include <sddl.h>

#include <memory>
#include <string>
#include <vector>

#include "updater/temp_directory.hpp"
#include "updater/win/error_text.hpp"

namespace lv::updater {
namespace {

struct LocalFreeDeleter {
  void operator()(void* p) const { LocalFree(p); }
};

Result<std::wstring> current_user_sid() {
  HANDLE token = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return last_windows_error();
  DWORD size = 0;
  GetTokenInformation(token, TokenUser, nullptr, 0, &size);
  std::vector<std::uint8_t> buffer(size);
  const bool read = size != 0 && GetTokenInformation(token, TokenUser, buffer.data(), size, &size);
  const DWORD code = GetLastError();
  CloseHandle(token);
  if (!read) return windows_error(code);
  wchar_t* text = nullptr;
  if (!ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid, &text)) {
    return last_windows_error();
  }
  std::unique_ptr<wchar_t, LocalFreeDeleter> owned(text);
  return std::wstring(text);
}

}  // namespace

Result<bool> create_private_directory(const std::filesystem::path& path) {
  auto user = current_user_sid();
  if (!user) return user.error();
  const std::wstring sddl = L"D:P(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)(A;OICI;FA;;;" + *user + L")";
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl.c_str(), SDDL_REVISION_1, &descriptor, nullptr)) {
    return last_windows_error();
  }
  std::unique_ptr<void, LocalFreeDeleter> owned(descriptor);
  SECURITY_ATTRIBUTES attributes{sizeof attributes, descriptor, FALSE};
  if (CreateDirectoryW(path.c_str(), &attributes)) return true;
  const DWORD code = GetLastError();
  if (code == ERROR_ALREADY_EXISTS) return false;
  return windows_error(code);
}

}  // namespace lv::updater
