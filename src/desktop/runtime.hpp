// The task runtime: a worker pool running C++20 coroutine tasks, a separate
// blocking pool for work that waits (a dialog, a system operation), and
// timer sleeps that hold no thread while they wait.
//
//   rt.spawn(my_task(app));                      // detached; nobody waits
//   co_await sleep_for(std::chrono::seconds(5)); // inside a task
//   Result<int> r = co_await rt.spawn_blocking([] { return slow(); });
#pragma once

#include <asio/any_io_executor.hpp>
#include <asio/associated_executor.hpp>
#include <asio/async_result.hpp>
#include <asio/awaitable.hpp>
#include <asio/execution/outstanding_work.hpp>
#include <asio/post.hpp>
#include <asio/prefer.hpp>
#include <asio/thread_pool.hpp>
#include <asio/use_awaitable.hpp>

#include <chrono>
#include <cstddef>
#include <exception>
#include <memory>
#include <mutex>
#include <string>
#include <type_traits>
#include <utility>

#include "base/result.hpp"
#include "desktop/unique_function.hpp"

namespace lv::desktop {

template <class T = void>
using Task = asio::awaitable<T>;

// What awaiting a blocking job gives: the job's value, or the join failure
// ("blocking task failed: " and the reason) when the job did not end normally.
template <class F>
using BlockingResult = Result<std::invoke_result_t<std::decay_t<F>&>>;

namespace detail {
// A pool that grows a thread per waiting job (up to a cap) and lets idle
// threads go after a while: a dialog or a system prompt may hold its thread
// for hours without starving the others.
class BlockingPool {
 public:
  explicit BlockingPool(std::size_t max_threads);
  ~BlockingPool();
  BlockingPool(const BlockingPool&) = delete;
  BlockingPool& operator=(const BlockingPool&) = delete;
  void submit(UniqueFunction<void()> job);

  struct State;

 private:
  std::shared_ptr<State> state_;
};

std::string describe_exception(std::exception_ptr e);

template <class F>
BlockingResult<F> run_caught(F& fn) {
  using R = std::invoke_result_t<F&>;
  try {
    if constexpr (std::is_void_v<R>) {
      fn();
      return {};
    } else {
      return BlockingResult<F>(fn());
    }
  } catch (...) {
    return make_error("blocking task failed: " + describe_exception(std::current_exception()));
  }
}
}  // namespace detail

class Runtime {
 public:
  // workers == 0: one per hardware thread (at least two).
  explicit Runtime(std::size_t workers = 0, std::size_t max_blocking_threads = 512);
  // Stops the worker pool; pending tasks are dropped. Blocking jobs already
  // running finish on their own threads.
  ~Runtime();
  Runtime(const Runtime&) = delete;
  Runtime& operator=(const Runtime&) = delete;

  asio::any_io_executor executor();  // not after shutdown()

  // Starts a detached task on the worker pool. An exception ending the task
  // is reported on standard error; it never reaches another thread.
  void spawn(Task<void> task);

  // Runs `fn` on the blocking pool; the awaiting task resumes on its own
  // executor with the job's value, or the join failure.
  template <class F>
  Task<BlockingResult<F>> spawn_blocking(F fn) {
    using Out = BlockingResult<F>;
    auto pool = blocking_;
    return asio::async_initiate<const asio::use_awaitable_t<>&, void(Out)>(
        [pool](auto handler, std::decay_t<F> job) {
          auto work = asio::prefer(asio::get_associated_executor(handler),
                                   asio::execution::outstanding_work.tracked);
          pool->submit([handler = std::move(handler), job = std::move(job), work = std::move(work)]() mutable {
            Out out = detail::run_caught(job);
            asio::post(work, [handler = std::move(handler), out = std::move(out)]() mutable {
              std::move(handler)(std::move(out));
            });
          });
        },
        asio::use_awaitable, std::move(fn));
  }

  // Stops the worker pool and drops its pending tasks (and what they hold);
  // later spawns are dropped. Not from one of the pool's own threads.
  void shutdown();

 private:
  std::mutex mutex_;
  std::unique_ptr<asio::thread_pool> workers_;
  std::shared_ptr<detail::BlockingPool> blocking_;
};

// Sleeps on the calling task's executor's timer; no thread is held meanwhile.
Task<void> sleep_for(std::chrono::steady_clock::duration duration);

}  // namespace lv::desktop
