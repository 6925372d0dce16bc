// Windows: ShellExecuteW with no owner, the verb "open", no working directory
// and SW_SHOW. An MSI package goes through System32's msiexec.exe.
#include <windows.h>
#include <shellapi.h>

#include <string>
#include <utility>

#include "updater/installer_start.hpp"
#include "base/win/text.hpp"

namespace lv::updater {
namespace {

std::wstring system_root() {
  wchar_t buffer[MAX_PATH];
  const DWORD n = GetEnvironmentVariableW(L"SYSTEMROOT", buffer, MAX_PATH);
  if (n == 0 || n >= MAX_PATH) return L"C:\\Windows";
  return std::wstring(buffer, n);
}

}  // namespace

Status start_installer(const std::filesystem::path& installer, InstallerKind kind) {
  std::wstring file;
  std::wstring parameters;
  if (kind == InstallerKind::executable) {
    file = installer.wstring();
    parameters = L"/P /UPDATE";
  } else {
    file = system_root() + L"\\System32\\msiexec.exe";
    parameters = L"/i \"" + installer.wstring() + L"\" /passive /promptrestart";
  }
  SetLastError(0);
  const HINSTANCE result = ShellExecuteW(nullptr, L"open", file.c_str(), parameters.c_str(), nullptr, SW_SHOW);
  const auto value = reinterpret_cast<INT_PTR>(result);
  if (value > 32) return {};
  DWORD code = GetLastError();
  // ShellExecuteW's own small codes stand for the matching Win32 errors.
  if (code == 0) code = static_cast<DWORD>(value);
  std::string text = system_message(code);
  if (text.empty()) text = "error " + std::to_string(code);
  return make_error(std::move(text));
}

}  // namespace lv::updater
