// Stands in for an update installer: writes the arguments it was started with,
// one per line, to "received.txt" beside itself.
#include <windows.h>

#include <cstdio>
#include <string>

int wmain(int argc, wchar_t** argv) {
  std::wstring path = argv[0];
  wchar_t own[MAX_PATH];
  if (GetModuleFileNameW(nullptr, own, MAX_PATH) != 0) path = own;
  path = path.substr(0, path.find_last_of(L"\\/") + 1) + L"received.tmp";
  FILE* out = _wfopen(path.c_str(), L"w");
  if (out == nullptr) return 1;
  for (int i = 1; i < argc; ++i) std::fwprintf(out, L"%ls\n", argv[i]);
  std::fclose(out);
  // Appear complete at once: the test waits for the final name.
  const std::wstring done = path.substr(0, path.size() - 3) + L"txt";
  return MoveFileW(path.c_str(), done.c_str()) ? 0 : 1;
}
