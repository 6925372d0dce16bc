#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

#include "native/lock_watcher.hpp"
#include "native/lock_watcher_thread.hpp"

namespace lv::native {
namespace {

std::once_flag lock_watcher_once;
// Set once, never cleared or replaced; read by the watcher's notification handler.
std::atomic<const LockEmitter*> lock_watcher_app{nullptr};

}  // namespace

void start_system_lock_watcher(LockEmitter emit_lock) {
  bool first = false;
  std::call_once(lock_watcher_once, [&] {
    lock_watcher_app.store(new LockEmitter(std::move(emit_lock)), std::memory_order_release);  // lives until exit
    first = true;
  });
  if (!first) return;  // `emit_lock` is released with this frame
  try {
    std::thread(lock_watcher_thread).detach();
  } catch (const std::system_error& error) {
    std::fprintf(stderr, "failed to spawn thread: %s\n", error.what());
    std::fflush(stderr);
    std::_Exit(101);
  }
}

void emit_lock_vault() {
  if (const LockEmitter* emit = lock_watcher_app.load(std::memory_order_acquire); emit != nullptr && *emit) (*emit)();
}

}  // namespace lv::native
