// Launches and holders of the single instance, for its Wine tests:
//   single_instance_probe launch IDENTIFIER [ARG...]
//       builds the Win32 shell with the single-instance facility of IDENTIFIER and runs its
//       loop; says "instance" once it is the instance and "second-launch <json args>" for every
//       launch handed to it; a failed build goes to standard error and ends it with 101
//   single_instance_probe hold IDENTIFIER [pipe]
//       takes the mutex of IDENTIFIER and says "held"; with "pipe", also makes the instance's
//       pipe, where it lets every launch go unanswered and says "contacted". Then it follows
//       orders on standard input, saying "done <order>" after each: "release" lets the mutex go
//       and keeps it open, "close-pipe" closes the pipe, "end" ends the process at once (with
//       the mutex still owned, unless it was released)
#include <windows.h>

#include <cstdio>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include "base/win/text.hpp"
#include "desktop/app_builder.hpp"
#include "desktop/win32/win32_backend.hpp"
#include "support/win/instance_pipe.hpp"

namespace lv::desktop {

// No windows are made here: no page host is needed.
Result<Application> AppBuilder::build(ShellContext context) && {
  auto backend = win32::Win32Backend::create([](win32::PageHostSettings) { return nullptr; });
  if (!backend) return backend.error();
  return detail::build_application(std::move(*this), std::move(context), std::move(*backend));
}

}  // namespace lv::desktop

namespace {

using namespace lv::desktop;

void say(const std::string& line) {
  std::printf("%s\n", line.c_str());
  std::fflush(stdout);
}

int launch(const wchar_t* identifier) {
  AppBuilder builder;
  builder.facility(SingleInstanceConfig{[](const AppHandle&, std::vector<std::string> args, std::string) {
    say("second-launch " + Json(args).dump());
  }});
  builder.setup([](const AppHandle&) -> lv::Status {
    say("instance");
    return {};
  });
  ShellContext context;
  context.product_name = "Single instance probe";
  context.identifier = lv::to_utf8(identifier);
  context.gate = [](const GateCall&) -> lv::Result<lv::CommandTarget> { return lv::make_error("no pages here"); };
  auto app = std::move(builder).build(std::move(context));
  if (!app) {
    std::fprintf(stderr, "%s\n", app.error().message.c_str());
    return 101;
  }
  app->run([](const AppHandle&, const RunEvent&) {});
}

// Lets every launch that reaches the pipe go unanswered, as an instance on
// its way out does, and says so, until `stop` is set.
void answer_no_one(HANDLE pipe, HANDLE stop) {
  HANDLE connected = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  for (;;) {
    OVERLAPPED io{};
    io.hEvent = connected;
    ResetEvent(connected);
    if (!ConnectNamedPipe(pipe, &io) && GetLastError() != ERROR_PIPE_CONNECTED) {
      if (GetLastError() != ERROR_IO_PENDING) break;
      HANDLE events[] = {connected, stop};
      if (WaitForMultipleObjects(2, events, FALSE, INFINITE) != WAIT_OBJECT_0) {
        CancelIoEx(pipe, &io);
        DWORD unused = 0;
        GetOverlappedResult(pipe, &io, &unused, TRUE);
        break;
      }
    }
    say("contacted");
    DisconnectNamedPipe(pipe);
  }
  CloseHandle(connected);
}

int hold(const wchar_t* identifier, bool with_pipe) {
  HANDLE mutex = CreateMutexW(nullptr, FALSE, (std::wstring(L"Local\\") + identifier).c_str());
  if (!mutex || WaitForSingleObject(mutex, 10000) != WAIT_OBJECT_0) return 2;
  HANDLE pipe = INVALID_HANDLE_VALUE;
  HANDLE stop = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  std::thread answering;
  if (with_pipe) {
    pipe = CreateNamedPipeW(lv::test::instance_pipe_name(identifier).c_str(), PIPE_ACCESS_DUPLEX | FILE_FLAG_OVERLAPPED,
                            PIPE_TYPE_MESSAGE | PIPE_READMODE_MESSAGE | PIPE_WAIT, 1, 4096, 4096, 0, nullptr);
    if (pipe == INVALID_HANDLE_VALUE) return 3;
    answering = std::thread(answer_no_one, pipe, stop);
  }
  say("held");
  for (std::string order; std::getline(std::cin, order);) {
    if (order == "end") {
      // Owning the mutex still, unless it was released.
      std::fflush(stdout);
      ExitProcess(0);
    }
    if (order == "release") ReleaseMutex(mutex);
    if (order == "close-pipe" && answering.joinable()) {
      SetEvent(stop);
      answering.join();
      CloseHandle(pipe);
    }
    say("done " + order);
  }
  return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc >= 3 && std::wstring(argv[1]) == L"launch") return launch(argv[2]);
  if ((argc == 3 || argc == 4) && std::wstring(argv[1]) == L"hold")
    return hold(argv[2], argc == 4 && std::wstring(argv[3]) == L"pipe");
  std::fputs("usage: single_instance_probe launch IDENTIFIER [ARG...] | hold IDENTIFIER [pipe]\n", stderr);
  return 64;
}
