/*
 * Other threads post tasks under a mutex, and the post that starts a round calls the wake function
 * so the loop will call drain. drain runs the tasks one at a time outside the lock, and end makes
 * later posts fail.
 */
#include "desktop/main_thread_queue.hpp"

#include "desktop/app.hpp"

namespace lv::desktop::detail {

MainThreadQueue::MainThreadQueue(Wake policy, std::function<bool()> wake)
    : policy_(policy), wake_(std::move(wake)), main_thread_(std::this_thread::get_id()) {}

Status MainThreadQueue::post(UniqueFunction<void()> task) {
  std::lock_guard lock(mutex_);
  if (ended_) return make_error(kMainThreadGone);
  // when_empty wakes only if the queue held nothing; once_per_drain wakes only if no drain is
  // already due.
  const bool wake = policy_ == Wake::when_empty ? queue_.empty() : !woken_;
  queue_.push_back(std::move(task));
  if (wake) {
    // A failed wake removes the task again, so it is neither queued nor run.
    if (!wake_()) {
      queue_.pop_back();
      return make_error(kMainThreadGone);
    }
    woken_ = true;
  }
  return {};
}

void MainThreadQueue::drain() {
  for (;;) {
    UniqueFunction<void()> task;
    {
      std::lock_guard lock(mutex_);
      if (queue_.empty() || ended_) {
        woken_ = false;
        return;
      }
      task = std::move(queue_.front());
      queue_.pop_front();
    }
    task();
  }
}

void MainThreadQueue::end() {
  // Dropped outside the lock: a task's captures may post as they go.
  std::deque<UniqueFunction<void()>> dropped;
  std::lock_guard lock(mutex_);
  ended_ = true;
  dropped.swap(queue_);
}

}  // namespace lv::desktop::detail
