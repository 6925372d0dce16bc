// One instance per user session. The instance is the launch whose main
// thread owns a session-local mutex; it serves a named pipe whose name
// carries the user's SID and the session. A later launch that finds the mutex
// owned writes its arguments and working directory to the pipe, waits for the
// receipt and ends with code 0. Ownership, not the mutex's existence, decides:
// a launch's own handle keeps the mutex in existence after the instance has
// gone, and Windows hands an ending owner's mutex to its next waiter
// (abandoned), so a launch made while the instance ends takes its place.
// Both ends check that the other runs as the same user: the pipe's DACL says
// so too, but the name is global and a DACL is only as good as whoever made
// the pipe first. Every read is bounded in size and time, and each client is
// served on a thread of its own, so a silent client holds up no one else.
#include <windows.h>
#include <sddl.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "base/win/text.hpp"
#include "desktop/win32/facilities_win32.hpp"
#include "desktop/win32/win32_backend.hpp"

namespace lv::desktop::win32 {
namespace {

constexpr DWORD kMaxMessage = 1 << 20;  // arguments and working directory
constexpr DWORD kReadTimeoutMs = 2000;
constexpr DWORD kMaxClients = 16;       // served at once
// How long a launch keeps trying: the instance may be just starting (no pipe
// yet) or just ending (mutex not yet free, or its pipe still there).
constexpr auto kContactTimeout = std::chrono::seconds(10);
constexpr DWORD kRetryMs = 50;
constexpr char kReceipt[] = "ok";

struct Handle {
  HANDLE h = nullptr;
  explicit Handle(HANDLE handle = nullptr) : h(handle == INVALID_HANDLE_VALUE ? nullptr : handle) {}
  ~Handle() {
    if (h) CloseHandle(h);
  }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  explicit operator bool() const { return h != nullptr; }
};

Status failure(const std::string& what, DWORD code) {
  return make_error("single instance: " + what + ": " + error_message(code));
}

Status last_error(const std::string& what) { return failure(what, GetLastError()); }

// The user a process runs as, as a SID's bytes.
std::optional<std::vector<BYTE>> user_of(HANDLE process) {
  HANDLE raw = nullptr;
  if (!OpenProcessToken(process, TOKEN_QUERY, &raw)) return std::nullopt;
  Handle token(raw);
  DWORD size = 0;
  GetTokenInformation(token.h, TokenUser, nullptr, 0, &size);
  std::vector<BYTE> buffer(size);
  if (size == 0 || !GetTokenInformation(token.h, TokenUser, buffer.data(), size, &size)) return std::nullopt;
  PSID sid = reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid;
  const BYTE* bytes = static_cast<const BYTE*>(sid);
  return std::vector<BYTE>(bytes, bytes + GetLengthSid(sid));
}

bool same_user(DWORD pid, const std::vector<BYTE>& me) {
  Handle process(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid));
  if (!process) return false;
  auto them = user_of(process.h);
  return them && *them == me;
}

std::wstring sid_text(const std::vector<BYTE>& sid) {
  LPWSTR text = nullptr;
  if (!ConvertSidToStringSidW(const_cast<BYTE*>(sid.data()), &text)) return {};
  std::wstring out(text);
  LocalFree(text);
  return out;
}

// Waits for an overlapped operation; cancels it when `timeout_ms` passes.
bool finish(HANDLE pipe, OVERLAPPED& io, BOOL started, DWORD timeout_ms, DWORD& transferred, bool& more) {
  more = false;
  if (!started) {
    const DWORD code = GetLastError();
    if (code == ERROR_MORE_DATA) {
      more = true;
    } else if (code != ERROR_IO_PENDING) {
      return false;
    } else if (WaitForSingleObject(io.hEvent, timeout_ms) != WAIT_OBJECT_0) {
      CancelIoEx(pipe, &io);
      GetOverlappedResult(pipe, &io, &transferred, TRUE);
      return false;
    }
  }
  if (!GetOverlappedResult(pipe, &io, &transferred, FALSE)) {
    if (GetLastError() != ERROR_MORE_DATA) return false;
    more = true;
  }
  return true;
}

// One whole message, at most `limit` bytes, within `timeout_ms` in all.
std::optional<std::string> read_message(HANDLE pipe, DWORD limit, DWORD timeout_ms) {
  Handle event(CreateEventW(nullptr, TRUE, FALSE, nullptr));
  if (!event) return std::nullopt;
  const ULONGLONG deadline = GetTickCount64() + timeout_ms;
  std::string out;
  char chunk[4096];
  for (;;) {
    OVERLAPPED io{};
    io.hEvent = event.h;
    ResetEvent(event.h);
    const ULONGLONG now = GetTickCount64();
    if (now >= deadline) return std::nullopt;
    DWORD got = 0;
    bool more = false;
    const BOOL started = ReadFile(pipe, chunk, sizeof chunk, nullptr, &io);
    if (!finish(pipe, io, started, static_cast<DWORD>(deadline - now), got, more)) return std::nullopt;
    out.append(chunk, got);
    if (out.size() > limit) return std::nullopt;
    if (!more) return out;
  }
}

bool write_message(HANDLE pipe, const std::string& data, DWORD timeout_ms) {
  Handle event(CreateEventW(nullptr, TRUE, FALSE, nullptr));
  if (!event) return false;
  OVERLAPPED io{};
  io.hEvent = event.h;
  DWORD written = 0;
  bool more = false;
  const BOOL started = WriteFile(pipe, data.data(), static_cast<DWORD>(data.size()), nullptr, &io);
  return finish(pipe, io, started, timeout_ms, written, more) && written == data.size();
}

std::string current_dir() {
  std::wstring buffer(GetCurrentDirectoryW(0, nullptr), L'\0');
  const DWORD n = GetCurrentDirectoryW(static_cast<DWORD>(buffer.size()), buffer.data());
  buffer.resize(n < buffer.size() ? n : 0);
  return to_utf8(buffer);
}

// The second launch: hand over and report whether the running one took it.
bool hand_over(const std::wstring& pipe_name, const std::vector<BYTE>& me, const std::vector<std::string>& args) {
  Handle pipe(CreateFileW(pipe_name.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                          FILE_FLAG_OVERLAPPED | SECURITY_SQOS_PRESENT | SECURITY_IDENTIFICATION, nullptr));
  if (!pipe) return false;
  DWORD mode = PIPE_READMODE_MESSAGE;
  ULONG server = 0;
  // A pipe of that name made by another user gets nothing (the arguments may
  // carry a sign-in code).
  if (!SetNamedPipeHandleState(pipe.h, &mode, nullptr, nullptr) || !GetNamedPipeServerProcessId(pipe.h, &server) ||
      !same_user(server, me))
    return false;
  // The running instance may then bring its window to the front.
  AllowSetForegroundWindow(server);
  Json message{{"args", args}, {"cwd", current_dir()}};
  if (!write_message(pipe.h, message.dump(-1, ' ', false, Json::error_handler_t::replace), kReadTimeoutMs))
    return false;
  auto receipt = read_message(pipe.h, sizeof kReceipt, 5 * kReadTimeoutMs);
  return receipt && *receipt == kReceipt;
}

struct Server {
  Win32Backend* backend;
  SingleInstanceCallback callback;
  std::wstring pipe_name;
  std::vector<BYTE> me;
  std::unique_ptr<SECURITY_DESCRIPTOR, decltype(&LocalFree)> descriptor{nullptr, &LocalFree};
};

// Parses and delivers one client's message; true when it was taken.
bool take(Server& server, const std::string& body) {
  Json message = Json::parse(body, nullptr, false);
  if (!message.is_object() || !message.contains("args") || !message["args"].is_array() || !message.contains("cwd") ||
      !message["cwd"].is_string())
    return false;
  std::vector<std::string> args;
  for (const auto& a : message["args"]) {
    if (!a.is_string()) return false;
    args.push_back(a.get<std::string>());
  }
  std::string cwd = message["cwd"].get<std::string>();
  AppHandle app = server.backend->app();
  auto callback = server.callback;
  return app
      .run_on_main_thread([callback, app, args = std::move(args), cwd = std::move(cwd)]() mutable {
        if (callback) callback(app, std::move(args), std::move(cwd));
      })
      .ok();
}

void serve_client(std::shared_ptr<Server> server, HANDLE raw) {
  Handle pipe(raw);
  ULONG client = 0;
  if (!GetNamedPipeClientProcessId(pipe.h, &client) || !same_user(client, server->me)) return;
  auto body = read_message(pipe.h, kMaxMessage, kReadTimeoutMs);
  if (body && take(*server, *body)) write_message(pipe.h, kReceipt, kReadTimeoutMs);
  FlushFileBuffers(pipe.h);
  DisconnectNamedPipe(pipe.h);
}

HANDLE new_instance(Server& server, bool first) {
  SECURITY_ATTRIBUTES attributes{sizeof attributes, server.descriptor.get(), FALSE};
  const DWORD open_mode = PIPE_ACCESS_DUPLEX | FILE_FLAG_OVERLAPPED | (first ? FILE_FLAG_FIRST_PIPE_INSTANCE : 0);
  return CreateNamedPipeW(server.pipe_name.c_str(), open_mode,
                          PIPE_TYPE_MESSAGE | PIPE_READMODE_MESSAGE | PIPE_WAIT | PIPE_REJECT_REMOTE_CLIENTS,
                          kMaxClients, 4096, 4096, 0, &attributes);
}

// Accepts clients for the life of the process.
void listen(std::shared_ptr<Server> server, HANDLE first) {
  Handle event(CreateEventW(nullptr, TRUE, FALSE, nullptr));
  HANDLE pipe = first;
  while (event && pipe != INVALID_HANDLE_VALUE) {
    OVERLAPPED io{};
    io.hEvent = event.h;
    ResetEvent(event.h);
    bool connected = ConnectNamedPipe(pipe, &io) != FALSE || GetLastError() == ERROR_PIPE_CONNECTED;
    if (!connected && GetLastError() == ERROR_IO_PENDING) {
      DWORD unused = 0;
      connected = GetOverlappedResult(pipe, &io, &unused, TRUE) != FALSE;
    }
    if (connected) {
      std::thread(serve_client, server, pipe).detach();
    } else {
      CloseHandle(pipe);
    }
    pipe = new_instance(*server, false);
    // All instances busy: wait for one to be let go.
    while (pipe == INVALID_HANDLE_VALUE && GetLastError() == ERROR_PIPE_BUSY) {
      Sleep(100);
      pipe = new_instance(*server, false);
    }
  }
}

// Waits up to `timeout_ms` to own the mutex; an ending owner's (abandoned)
// counts. The owner is the calling thread: the main thread, which lasts as
// long as the process.
Result<bool> take_mutex(HANDLE mutex, DWORD timeout_ms) {
  switch (WaitForSingleObject(mutex, timeout_ms)) {
    case WAIT_OBJECT_0:
    case WAIT_ABANDONED:
      return true;
    case WAIT_TIMEOUT:
      return false;
    default:
      return last_error("mutex").error();
  }
}

}  // namespace

Status setup_single_instance(Win32Backend& backend, const std::string& identifier, SingleInstanceCallback callback) {
  auto me = user_of(GetCurrentProcess());
  if (!me) return last_error("the user's SID");
  DWORD session = 0;
  ProcessIdToSessionId(GetCurrentProcessId(), &session);
  const std::wstring sid = sid_text(*me);
  // "Local\" is this session's namespace.
  Handle mutex(CreateMutexW(nullptr, FALSE, (L"Local\\" + to_utf16(identifier)).c_str()));
  if (!mutex) return last_error("mutex");
  const std::wstring pipe_name =
      L"\\\\.\\pipe\\" + to_utf16(identifier) + L"." + sid + L"." + std::to_wstring(session);

  auto server = std::make_shared<Server>();
  server->backend = &backend;
  server->callback = std::move(callback);
  server->pipe_name = pipe_name;
  server->me = *me;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  const std::wstring sddl = L"D:P(A;;GA;;;" + sid + L")";
  if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl.c_str(), SDDL_REVISION_1, &descriptor, nullptr))
    return last_error("security descriptor");
  server->descriptor.reset(static_cast<SECURITY_DESCRIPTOR*>(descriptor));

  // Until this launch owns the mutex or has handed over, it tries both on
  // every pass: the instance may end at any moment, or still be starting.
  const auto deadline = std::chrono::steady_clock::now() + kContactTimeout;
  bool owned = false;
  HANDLE first = INVALID_HANDLE_VALUE;
  DWORD pipe_error = 0;
  for (bool first_pass = true;; first_pass = false) {
    if (!owned) {
      // Waiting here is also the pause between passes.
      auto taken = take_mutex(mutex.h, first_pass ? 0 : kRetryMs);
      if (!taken) return taken.error();
      owned = *taken;
    } else {
      Sleep(kRetryMs);
    }
    if (owned) {
      first = new_instance(*server, true);
      if (first != INVALID_HANDLE_VALUE) break;
      pipe_error = GetLastError();
      // Anything but the pipe being there already is no passing state.
      if (pipe_error != ERROR_ACCESS_DENIED && pipe_error != ERROR_PIPE_BUSY) return failure("pipe", pipe_error);
    }
    // Not the owner: the instance runs. The owner, with the pipe still there:
    // the last instance is ending (it no longer takes launches), or an earlier
    // build that served without owning the mutex runs and answers.
    if (hand_over(pipe_name, *me, backend.core().context().args)) std::exit(0);
    if (std::chrono::steady_clock::now() > deadline) {
      if (owned) return failure("pipe", pipe_error);
      return make_error("single instance: the running instance does not answer");
    }
  }
  // The mutex stays owned until the process ends.
  mutex.h = nullptr;
  std::thread(listen, server, first).detach();
  return {};
}

}  // namespace lv::desktop::win32
