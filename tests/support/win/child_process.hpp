// A helper executable that sits beside the test's own, run as a child process
// for the Wine tests: its standard input, output and error on pipes, its
// output read line by line with a deadline; ended when the object goes.
#pragma once

#include <windows.h>

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace lv::test {

inline std::wstring beside_this_executable(const wchar_t* file_name) {
  wchar_t path[MAX_PATH];
  const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring dir(path, length);
  return dir.substr(0, dir.find_last_of(L"\\/") + 1) + file_name;
}

class ChildProcess {
 public:
  // Starts `file_name`, beside this executable, with `arguments` after the
  // program path on its command line.
  ChildProcess(const wchar_t* file_name, const std::wstring& arguments) {
    HANDLE child_in = nullptr, child_out = nullptr, child_err = nullptr;
    if (!child_pipe(child_in, stdin_, true) || !child_pipe(child_out, stdout_, false) ||
        !child_pipe(child_err, stderr_, false)) {
      close_all({child_in, child_out, child_err});
      return;
    }
    const std::wstring exe = beside_this_executable(file_name);
    std::wstring command = L"\"" + exe + L"\" " + arguments;
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = child_in;
    startup.hStdOutput = child_out;
    startup.hStdError = child_err;
    PROCESS_INFORMATION process{};
    if (CreateProcessW(exe.c_str(), command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process)) {
      CloseHandle(process.hThread);
      process_ = process.hProcess;
    }
    // The child's ends live on in the child only: its output then ends with it.
    close_all({child_in, child_out, child_err});
  }
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;
  ~ChildProcess() {
    if (process_ && !wait(std::chrono::milliseconds(0))) {
      TerminateProcess(process_, 1);
      WaitForSingleObject(process_, 10000);
    }
    close_all({process_, stdin_, stdout_, stderr_});
  }

  bool started() const { return process_ != nullptr; }

  bool write_line(std::string_view line) {
    std::string data(line);
    data += '\n';
    DWORD written = 0;
    return stdin_ && WriteFile(stdin_, data.data(), static_cast<DWORD>(data.size()), &written, nullptr) &&
           written == data.size();
  }

  // The next line of standard output or error (without its line end), or none
  // when the deadline passes or the output ends first.
  std::optional<std::string> read_line(std::chrono::milliseconds timeout) { return next_line(stdout_, out_, timeout); }
  std::optional<std::string> read_error_line(std::chrono::milliseconds timeout) {
    return next_line(stderr_, err_, timeout);
  }

  // Waits for the exit; the exit code, or none after the deadline.
  std::optional<DWORD> wait(std::chrono::milliseconds timeout) {
    if (!process_ || WaitForSingleObject(process_, static_cast<DWORD>(timeout.count())) != WAIT_OBJECT_0)
      return std::nullopt;
    DWORD code = 0;
    GetExitCodeProcess(process_, &code);
    return code;
  }

 private:
  // A pipe whose end `child_end` the child inherits and this process's end
  // `ours` no child does.
  static bool child_pipe(HANDLE& child_end, HANDLE& ours, bool child_reads) {
    SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
    HANDLE read = nullptr, write = nullptr;
    if (!CreatePipe(&read, &write, &inherited, 0)) return false;
    child_end = child_reads ? read : write;
    ours = child_reads ? write : read;
    return SetHandleInformation(ours, HANDLE_FLAG_INHERIT, 0) != FALSE;
  }

  static void close_all(std::initializer_list<HANDLE> handles) {
    for (HANDLE h : handles) {
      if (h) CloseHandle(h);
    }
  }

  std::optional<std::string> next_line(HANDLE pipe, std::string& buffer, std::chrono::milliseconds timeout) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    for (;;) {
      if (auto at = buffer.find('\n'); at != std::string::npos) {
        std::string line = buffer.substr(0, at);
        buffer.erase(0, at + 1);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        return line;
      }
      // Seen before the look into the pipe: all it wrote is there by then.
      // (Under Wine the look does not fail once the child's end is gone.)
      const bool ended = process_ && WaitForSingleObject(process_, 0) == WAIT_OBJECT_0;
      DWORD available = 0;
      if (!pipe || !PeekNamedPipe(pipe, nullptr, 0, nullptr, &available, nullptr)) return std::nullopt;
      if (available == 0 && ended) return std::nullopt;
      if (available > 0) {
        char chunk[4096];
        DWORD got = 0;
        if (!ReadFile(pipe, chunk, available < sizeof chunk ? available : sizeof chunk, &got, nullptr)) return std::nullopt;
        buffer.append(chunk, got);
        continue;
      }
      if (std::chrono::steady_clock::now() >= end) return std::nullopt;
      Sleep(10);
    }
  }

  HANDLE process_ = nullptr, stdin_ = nullptr, stdout_ = nullptr, stderr_ = nullptr;
  std::string out_, err_;
};

}  // namespace lv::test
