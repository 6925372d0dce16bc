#include "desktop/win32/run_key_launch.hpp"

#include <windows.h>

#include <array>
#include <vector>

#include "base/win/windows_error.hpp"

namespace lv::desktop::win32 {
namespace {

constexpr const wchar_t* kRunKey = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";
constexpr const wchar_t* kApprovedKey = L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\StartupApproved\\Run";
// The record of an approved (switched on) startup app: 02 followed by zeros.
// A switched-off one has the low bit of its first byte set (03 and the time).
constexpr std::array<BYTE, 12> kApproved = {0x02};

Error registry_error(LSTATUS status) { return make_error(windows_error_text(win32_error(status))); }

struct Key {
  HKEY handle = nullptr;
  ~Key() {
    if (handle != nullptr) RegCloseKey(handle);
  }
};

// The command line of the value: the full path, quoted so that a path with
// blanks cannot be read as a shorter program followed by arguments.
std::wstring command_line(const RunKeyEntry& entry) { return L"\"" + entry.executable + L"\""; }

}  // namespace

Result<RunKeyEntry> run_key_entry_for_this_executable(std::wstring name) {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length == 0) return make_error(windows_error_text(last_win32_error()));
    if (length < path.size()) {
      path.resize(length);
      return RunKeyEntry{std::move(name), std::move(path)};
    }
    path.resize(path.size() * 2);  // cut short: ask again with more room
  }
}

Status enable_run_key_launch(const RunKeyEntry& entry) {
  Key run;
  LSTATUS status = RegCreateKeyExW(HKEY_CURRENT_USER, kRunKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &run.handle,
                                   nullptr);
  if (status != ERROR_SUCCESS) return registry_error(status);
  const std::wstring command = command_line(entry);
  status = RegSetValueExW(run.handle, entry.name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(command.c_str()),
                          static_cast<DWORD>((command.size() + 1) * sizeof(wchar_t)));
  if (status != ERROR_SUCCESS) return registry_error(status);

  Key approved;
  status = RegOpenKeyExW(HKEY_CURRENT_USER, kApprovedKey, 0, KEY_SET_VALUE, &approved.handle);
  if (status == ERROR_FILE_NOT_FOUND) return {};  // Windows keeps no records here yet
  if (status != ERROR_SUCCESS) return registry_error(status);
  status = RegSetValueExW(approved.handle, entry.name.c_str(), 0, REG_BINARY, kApproved.data(),
                          static_cast<DWORD>(kApproved.size()));
  if (status != ERROR_SUCCESS) return registry_error(status);
  return {};
}

Status disable_run_key_launch(const RunKeyEntry& entry) {
  for (const wchar_t* key : {kRunKey, kApprovedKey}) {
    const LSTATUS status = RegDeleteKeyValueW(HKEY_CURRENT_USER, key, entry.name.c_str());
    if (status != ERROR_SUCCESS && status != ERROR_FILE_NOT_FOUND) return registry_error(status);
  }
  return {};
}

Result<bool> run_key_launch_enabled(const RunKeyEntry& entry) {
  LSTATUS status = RegGetValueW(HKEY_CURRENT_USER, kRunKey, entry.name.c_str(), RRF_RT_REG_SZ | RRF_RT_REG_EXPAND_SZ | RRF_NOEXPAND,
                                nullptr, nullptr, nullptr);
  if (status == ERROR_FILE_NOT_FOUND) return false;
  if (status != ERROR_SUCCESS) return registry_error(status);

  DWORD size = 0;
  status = RegGetValueW(HKEY_CURRENT_USER, kApprovedKey, entry.name.c_str(), RRF_RT_REG_BINARY, nullptr, nullptr, &size);
  if (status == ERROR_FILE_NOT_FOUND) return true;  // no record: Windows runs it
  if (status != ERROR_SUCCESS) return registry_error(status);
  std::vector<BYTE> record(size);
  status = RegGetValueW(HKEY_CURRENT_USER, kApprovedKey, entry.name.c_str(), RRF_RT_REG_BINARY, nullptr, record.data(),
                        &size);
  if (status != ERROR_SUCCESS) return registry_error(status);
  return size == 0 || (record[0] & 0x01) == 0;
}

}  // namespace lv::desktop::win32
