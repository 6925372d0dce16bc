// Runs tests/wine/native's clipboard_peer, which sits beside the test executable.
#pragma once

#include <windows.h>

#include <string>

namespace lv::test {

inline std::wstring beside_this_executable(const wchar_t* file_name) {
  wchar_t path[MAX_PATH];
  const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring dir(path, length);
  return dir.substr(0, dir.find_last_of(L"\\/") + 1) + file_name;
}

// Starts the peer with `arguments`; the caller waits for and closes the handle.
inline HANDLE start_peer(const std::wstring& arguments) {
  const std::wstring exe = beside_this_executable(L"clipboard_peer.exe");
  std::wstring command = L"\"" + exe + L"\" " + arguments;
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(exe.c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) {
    return nullptr;
  }
  CloseHandle(process.hThread);
  return process.hProcess;
}

inline DWORD finish_peer(HANDLE process) {
  WaitForSingleObject(process, 30000);
  DWORD code = 999;
  GetExitCodeProcess(process, &code);
  CloseHandle(process);
  return code;
}

}  // namespace lv::test
