// Between the platform-neutral start of the lock watcher and its platform body.
#pragma once

namespace lv::native {

// The body of the watcher thread (one per platform). It writes its own lines
// to standard error and ends only when the watcher cannot run.
void lock_watcher_thread();

// Emits "lock-vault" through the handle kept by the first start; does nothing
// before it. Any thread.
void emit_lock_vault();

}  // namespace lv::native
