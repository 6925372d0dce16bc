// The main thread's COM apartment while the event loop runs. The external
// opener's ShellExecuteExW runs there, and the handler it starts can be a
// shell extension (a browser's or mail program's) that expects a
// single-threaded apartment of its caller. Internal to src/desktop.
#pragma once

#include <objbase.h>

namespace lv::desktop::win32 {

class MainThreadApartment {
 public:
  // A thread that some host already put in the multithreaded apartment
  // (RPC_E_CHANGED_MODE) stays there: nothing is joined, nothing is left.
  MainThreadApartment()
      : joined_(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE))) {}
  ~MainThreadApartment() {
    if (joined_) CoUninitialize();
  }
  MainThreadApartment(const MainThreadApartment&) = delete;
  MainThreadApartment& operator=(const MainThreadApartment&) = delete;

 private:
  bool joined_;
};

}  // namespace lv::desktop::win32
