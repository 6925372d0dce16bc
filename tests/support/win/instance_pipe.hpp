// The name of the single-instance pipe of an application identifier, as the
// running instance serves it: the identifier, this user's SID and this session.
#pragma once

#include <windows.h>
#include <sddl.h>

#include <string>

namespace lv::test {

// Empty when this process's user cannot be named.
inline std::wstring instance_pipe_name(const wchar_t* identifier) {
  HANDLE token = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return {};
  BYTE buffer[256];
  DWORD size = 0;
  wchar_t* sid = nullptr;
  const bool named = GetTokenInformation(token, TokenUser, buffer, sizeof buffer, &size) &&
                     ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(buffer)->User.Sid, &sid);
  CloseHandle(token);
  if (!named) return {};
  DWORD session = 0;
  ProcessIdToSessionId(GetCurrentProcessId(), &session);
  std::wstring name = std::wstring(L"\\\\.\\pipe\\") + identifier + L"." + sid + L"." + std::to_wstring(session);
  LocalFree(sid);
  return name;
}

}  // namespace lv::test
