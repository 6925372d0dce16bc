// Windows: ShellExecuteW with no owner, the verb "open", no working directory
// and SW_SHOW.
#include <windows.h>
#include <shellapi.h>

#include "updater/installer_start.hpp"
#include "updater/win/error_text.hpp"
#include "updater/win/installer_command.hpp"

namespace lv::updater {
namespace {

std::wstring system_root() {
  wchar_t buffer[MAX_PATH];
  const DWORD n = GetEnvironmentVariableW(L"SYSTEMROOT", buffer, MAX_PATH);
  if (n == 0 || n >= MAX_PATH) return L"C:\\Windows";
  return std::wstring(buffer, n);
}

}  // namespace

InstallerCommand installer_command(const std::filesystem::path& installer, InstallerKind kind) {
  if (kind == InstallerKind::executable) return {installer.wstring(), L"/P /UPDATE"};
  return {system_root() + L"\\System32\\msiexec.exe", L"/i \"" + installer.wstring() + L"\" /passive /promptrestart"};
}

Status start_installer(const std::filesystem::path& installer, InstallerKind kind) {
  const InstallerCommand command = installer_command(installer, kind);
  SetLastError(0);
  const HINSTANCE result =
      ShellExecuteW(nullptr, L"open", command.file.c_str(), command.parameters.c_str(), nullptr, SW_SHOW);
  const auto value = reinterpret_cast<INT_PTR>(result);
  if (value > 32) return {};
  DWORD code = GetLastError();
  // ShellExecuteW's own small codes stand for the matching Win32 errors.
  if (code == 0) code = static_cast<DWORD>(value);
  return windows_error(code);
}

}  // namespace lv::updater
