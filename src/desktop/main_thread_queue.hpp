// The work other threads hand to a real backend's main thread, and the way
// back with an answer. The backend's event loop calls drain() when woken.
// Internal to src/desktop.
#pragma once

#include <deque>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <thread>

#include "base/result.hpp"
#include "desktop/unique_function.hpp"

namespace lv::desktop::detail {

class MainThreadQueue {
 public:
  // When a post wakes the loop again.
  enum class Wake {
    // Once per drain: what is posted while a drain runs waits for it to
    // return, even when one of its tasks runs a nested loop.
    once_per_drain,
    // Whenever the queue was empty: a task running a modal loop lets what is
    // posted meanwhile run inside that loop.
    when_empty,
  };

  // Binds the queue to the calling thread, the main thread. `wake` asks the
  // loop to call drain() soon (called with the queue locked); false when it
  // cannot.
  MainThreadQueue(Wake policy, std::function<bool()> wake);

  bool on_main_thread() const { return std::this_thread::get_id() == main_thread_; }

  // Queues `task`; kMainThreadGone once the loop has ended.
  Status post(UniqueFunction<void()> task);
  // Runs `task` at once on the main thread; queues it from any other.
  Status run(UniqueFunction<void()> task) {
    if (!on_main_thread()) return post(std::move(task));
    task();
    return {};
  }
  // Runs the queued tasks in order (main thread).
  void drain();
  // The loop has ended: later posts fail and what is queued is dropped.
  void end();

  // Runs `f` on the main thread and gives its result; `gone` when the loop
  // has ended.
  template <class R>
  R call(std::function<R()> f, R gone) {
    if (on_main_thread()) return f();
    auto promise = std::make_shared<std::promise<R>>();
    auto future = promise->get_future();
    if (!post([promise, f = std::move(f)]() mutable { promise->set_value(f()); }).ok()) return gone;
    // The promise is dropped unset if the loop ends before running it.
    try {
      return future.get();
    } catch (const std::future_error&) {
      return gone;
    }
  }

 private:
  const Wake policy_;
  const std::function<bool()> wake_;
  const std::thread::id main_thread_;
  std::mutex mutex_;
  std::deque<UniqueFunction<void()>> queue_;
  bool woken_ = false;  // a drain is due or running (once_per_drain)
  bool ended_ = false;
};

}  // namespace lv::desktop::detail
