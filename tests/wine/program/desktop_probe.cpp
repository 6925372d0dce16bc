// Another program on the desktop, for the Wine tests of larkvault.exe:
//   desktop_probe send CLASS MESSAGE WPARAM   sends a message to the top-level window of CLASS
//   desktop_probe clipboard                   prints the clipboard's text and privacy formats as JSON
//   desktop_probe hold-hotkey                 holds Ctrl+Alt+P until standard input closes
//   desktop_probe pipe-silent IDENTIFIER      connects to the single-instance pipe and says nothing
//                                             until standard input closes
//   desktop_probe pipe-flood IDENTIFIER       sends the single-instance pipe a 2 MiB message and
//                                             prints whether a receipt came back
//   desktop_probe opened FILE URL             the system's handler for web pages, standing in for the
//                                             browser: adds URL as a line to FILE
#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <string>

#include "support/win/instance_pipe.hpp"

namespace {

int send(const wchar_t* window_class, const wchar_t* message, const wchar_t* wparam) {
  HWND window = FindWindowW(window_class, nullptr);
  if (!window) return 2;
  SendMessageW(window, static_cast<UINT>(std::wcstoul(message, nullptr, 0)), std::wcstoul(wparam, nullptr, 0), 0);
  return 0;
}

std::string utf8(const wchar_t* text) {
  const int n = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
  std::string out(n > 0 ? n - 1 : 0, '\0');
  if (n > 1) WideCharToMultiByte(CP_UTF8, 0, text, -1, out.data(), n, nullptr, nullptr);
  return out;
}

// Texts here are plain ASCII in the tests: quotes and backslashes escaped is enough.
std::string quoted(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

int clipboard() {
  bool opened = false;
  for (int attempt = 0; attempt < 100 && !opened; ++attempt) {
    opened = OpenClipboard(nullptr);
    if (!opened) Sleep(10);
  }
  if (!opened) return 2;
  std::string json = "{\"text\":";
  HANDLE text = GetClipboardData(CF_UNICODETEXT);
  const auto* chars = text ? static_cast<const wchar_t*>(GlobalLock(text)) : nullptr;
  json += chars ? quoted(utf8(chars)) : "null";
  if (chars) GlobalUnlock(text);
  json += ",\"formats\":[";
  bool first = true;
  for (UINT format = EnumClipboardFormats(0); format != 0; format = EnumClipboardFormats(format)) {
    wchar_t name[256];
    if (GetClipboardFormatNameW(format, name, 256) > 0) {
      json += (first ? "" : ",") + quoted(utf8(name));
      first = false;
    }
  }
  CloseClipboard();
  std::printf("%s]}\n", json.c_str());
  return 0;
}

int hold_hotkey() {
  if (!RegisterHotKey(nullptr, 1, MOD_CONTROL | MOD_ALT | MOD_NOREPEAT, 'P')) return 2;
  std::puts("held");
  std::fflush(stdout);
  while (std::getchar() != EOF) {
  }
  return 0;
}

HANDLE connect_instance(const wchar_t* identifier) {
  const std::wstring name = lv::test::instance_pipe_name(identifier);
  if (name.empty()) return INVALID_HANDLE_VALUE;
  HANDLE pipe = CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  DWORD mode = PIPE_READMODE_MESSAGE;
  if (pipe != INVALID_HANDLE_VALUE) SetNamedPipeHandleState(pipe, &mode, nullptr, nullptr);
  return pipe;
}

int pipe_silent(const wchar_t* identifier) {
  HANDLE pipe = connect_instance(identifier);
  if (pipe == INVALID_HANDLE_VALUE) return 2;
  std::puts("connected");
  std::fflush(stdout);
  while (std::getchar() != EOF) {
  }
  CloseHandle(pipe);
  return 0;
}

int pipe_flood(const wchar_t* identifier) {
  HANDLE pipe = connect_instance(identifier);
  if (pipe == INVALID_HANDLE_VALUE) return 2;
  std::string message = "{\"args\":[\"" + std::string(2 << 20, 'x') + "\"],\"cwd\":\"C:\\\\\"}";
  DWORD done = 0;
  char receipt[16] = {};
  const bool written = WriteFile(pipe, message.data(), static_cast<DWORD>(message.size()), &done, nullptr);
  const bool answered = written && ReadFile(pipe, receipt, sizeof receipt - 1, &done, nullptr) && done > 0;
  std::puts(answered ? "answered" : "refused");
  CloseHandle(pipe);
  return 0;
}

int opened(const wchar_t* file, const wchar_t* url) {
  HANDLE out = CreateFileW(file, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
  if (out == INVALID_HANDLE_VALUE) return 2;
  const std::string line = utf8(url) + "\n";
  DWORD written = 0;
  const bool done = WriteFile(out, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
  CloseHandle(out);
  return done ? 0 : 2;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc == 5 && std::wcscmp(argv[1], L"send") == 0) return send(argv[2], argv[3], argv[4]);
  if (argc == 2 && std::wcscmp(argv[1], L"clipboard") == 0) return clipboard();
  if (argc == 2 && std::wcscmp(argv[1], L"hold-hotkey") == 0) return hold_hotkey();
  if (argc == 3 && std::wcscmp(argv[1], L"pipe-silent") == 0) return pipe_silent(argv[2]);
  if (argc == 3 && std::wcscmp(argv[1], L"pipe-flood") == 0) return pipe_flood(argv[2]);
  if (argc == 4 && std::wcscmp(argv[1], L"opened") == 0) return opened(argv[2], argv[3]);
  std::fputs(
      "usage: desktop_probe send CLASS MESSAGE WPARAM | clipboard | hold-hotkey | pipe-silent ID | pipe-flood ID"
      " | opened FILE URL\n",
      stderr);
  return 64;
}
