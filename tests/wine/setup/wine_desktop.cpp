// The desktop of the headless prefix that the Windows tests share (scripts/wine-env):
//   wine_desktop hold    waits until Wine's desktop process (explorer.exe) owns the desktop
//                        window, prints "ready", then stays until the wineserver ends
//   wine_desktop check   creates a window; prints "window created", or why none could be
//                        made and what the desktop's graphics driver is, and exits 1
//
// Wine starts explorer.exe when a prefix's first window is made and waits for it at most
// 10 s. On a busy machine it can take longer; Wine then makes an empty desktop window, and
// every process that loads its graphics driver before explorer.exe takes that window over
// gets none: CreateWindowExW fails and sets no error code. The desktop also closes a second
// after its last user ends, so a test run without a holder starts explorer.exe again and
// again, many tests at once. Holding it from the set-up starts it once, before any test, and
// waits for it as long as it takes.
#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <string>

namespace {

int hold() {
  HWND desktop = GetDesktopWindow();
  // A desktop window that no thread owns is the stand-in Wine made after its wait.
  while (GetWindowThreadProcessId(desktop, nullptr) == 0) Sleep(100);
  std::printf("ready\n");
  std::fflush(stdout);
  Sleep(INFINITE);
  return 0;
}

std::wstring value_text(HKEY key, const wchar_t* name) {
  wchar_t text[512] = {};
  DWORD size = sizeof text - sizeof(wchar_t);
  if (RegQueryValueExW(key, name, nullptr, nullptr, reinterpret_cast<BYTE*>(text), &size) != ERROR_SUCCESS) return {};
  return text;
}

// The graphics driver of each display the desktop process set up, or why it has none.
void print_display_drivers() {
  HKEY video = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"System\\CurrentControlSet\\Control\\Video", 0, KEY_READ, &video) !=
      ERROR_SUCCESS) {
    std::printf("no display was set up by the desktop process\n");
    return;
  }
  for (DWORD i = 0;; ++i) {
    wchar_t name[64];
    DWORD length = sizeof name / sizeof name[0];
    if (RegEnumKeyExW(video, i, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
    HKEY display = nullptr;
    if (RegOpenKeyExW(video, (std::wstring(name) + L"\\0000").c_str(), 0, KEY_READ, &display) != ERROR_SUCCESS) {
      continue;
    }
    const std::wstring driver = value_text(display, L"GraphicsDriver"), error = value_text(display, L"DriverError");
    std::printf("display %ls: graphics driver %ls%ls%ls\n", name, driver.empty() ? L"none" : driver.c_str(),
                error.empty() ? L"" : L": ", error.c_str());
    RegCloseKey(display);
  }
  RegCloseKey(video);
}

int check() {
  SetLastError(0);
  HWND window = CreateWindowExW(0, L"STATIC", L"wine_desktop check", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
  if (window != nullptr) {
    DestroyWindow(window);
    std::printf("window created\n");
    return 0;
  }
  const DWORD code = GetLastError();
  std::printf("no window could be created (error %lu)\n", static_cast<unsigned long>(code));
  print_display_drivers();
  return 1;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc == 2 && std::wcscmp(argv[1], L"hold") == 0) return hold();
  if (argc == 2 && std::wcscmp(argv[1], L"check") == 0) return check();
  std::fprintf(stderr, "usage: wine_desktop hold|check\n");
  return 2;
}
