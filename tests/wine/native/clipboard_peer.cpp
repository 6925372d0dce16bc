// Another program on the clipboard, for the clipboard tests:
//   clipboard_peer write TEXT                 copies TEXT as plain Unicode text
//   clipboard_peer hold READY_EVENT RELEASE_EVENT
//                                             opens the clipboard, signals READY and
//                                             keeps it open until RELEASE is signalled
#include <windows.h>

#include <cstring>
#include <cwchar>

namespace {

bool open_clipboard(HWND owner = nullptr) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    if (OpenClipboard(owner)) return true;
    Sleep(10);
  }
  return false;
}

int write_text(const wchar_t* text) {
  if (!open_clipboard()) return 2;
  EmptyClipboard();
  const std::size_t bytes = (std::wcslen(text) + 1) * sizeof(wchar_t);
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes);
  std::memcpy(GlobalLock(block), text, bytes);
  GlobalUnlock(block);
  const bool put = SetClipboardData(CF_UNICODETEXT, block) != nullptr;
  CloseClipboard();
  return put ? 0 : 3;
}

int hold(const wchar_t* ready_name, const wchar_t* release_name) {
  HANDLE ready = OpenEventW(EVENT_MODIFY_STATE, FALSE, ready_name);
  HANDLE release = OpenEventW(SYNCHRONIZE, FALSE, release_name);
  // Opened for a window, as programs do: Wine lets a second opener without a
  // window share an opening made without one.
  HWND window = CreateWindowExW(0, L"STATIC", L"clipboard peer", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
  if (ready == nullptr || release == nullptr || window == nullptr || !open_clipboard(window)) return 2;
  SetEvent(ready);
  WaitForSingleObject(release, 30000);
  CloseClipboard();
  return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc == 3 && std::wcscmp(argv[1], L"write") == 0) return write_text(argv[2]);
  if (argc == 4 && std::wcscmp(argv[1], L"hold") == 0) return hold(argv[2], argv[3]);
  return 1;
}
