// The system lock watcher: tells the pages to lock the vault ("lock-vault" to
// all) when the session locks, the display turns off or the machine is about
// to suspend. It runs on a thread of its own until the process ends.
#pragma once

#include <functional>

namespace lv::native {

// Emits "lock-vault" with a null payload to all pages, ignoring the result. It
// holds the watcher's copy of the application handle and is called from the
// watcher's thread.
using LockEmitter = std::function<void()>;

// Starts the watcher once. The first call keeps `emit_lock` for the life of the
// process and starts the thread; any later call releases its argument and does
// nothing. A thread that cannot be created ends the process with exit code 101.
void start_system_lock_watcher(LockEmitter emit_lock);

inline constexpr const char* kLockWatcherUnavailable = "system lock watcher unavailable: ";
// Begins the line that names a trigger that cannot be watched, where the
// others still can: "<prefix>session lock notifications unavailable: <why>".
inline constexpr const char* kLockWatcherPrefix = "system lock watcher: ";
inline constexpr const char* kOnlySleepLocks =
    "system lock watcher: display and session notifications unavailable; only sleep locks the vault";

}  // namespace lv::native
