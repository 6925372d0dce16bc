/*
 * An asio thread pool runs the spawned coroutine tasks. A BlockingPool runs blocking jobs on
 * detached threads, which start on demand up to a cap and exit after ten idle seconds. Each worker
 * holds the pool's shared state, so its threads can outlive the BlockingPool object.
 */
#include "desktop/runtime.hpp"

#include <asio/co_spawn.hpp>
#include <asio/steady_timer.hpp>

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace lv::desktop {
namespace detail {

namespace {
constexpr auto kIdleKeepAlive = std::chrono::seconds(10);
}

struct BlockingPool::State {
  std::mutex mutex;
  std::condition_variable wake;
  std::deque<UniqueFunction<void()>> jobs;
  std::size_t threads = 0;
  std::size_t idle = 0;
  std::size_t max_threads = 1;
  bool stopping = false;
};

namespace {
void blocking_worker(const std::shared_ptr<BlockingPool::State>& s) {
  std::unique_lock lock(s->mutex);
  for (;;) {
    ++s->idle;
    // A timeout with no jobs ends the worker. After stopping is set, workers still run the jobs
    // left in the queue and exit once it is empty.
    bool woke = s->wake.wait_for(lock, kIdleKeepAlive, [&] { return !s->jobs.empty() || s->stopping; });
    --s->idle;
    if (!woke || s->jobs.empty()) {
      --s->threads;
      return;
    }
    auto job = std::move(s->jobs.front());
    s->jobs.pop_front();
    lock.unlock();
    job();
    job = nullptr;  // release what the job owned before going idle
    lock.lock();
  }
}
}  // namespace

BlockingPool::BlockingPool(std::size_t max_threads) : state_(std::make_shared<State>()) {
  // A cap of 0 is raised to 1, since otherwise submit could never start a worker.
  state_->max_threads = std::max<std::size_t>(1, max_threads);
}

BlockingPool::~BlockingPool() {
  std::lock_guard lock(state_->mutex);
  state_->stopping = true;
  state_->wake.notify_all();
}

void BlockingPool::submit(UniqueFunction<void()> job) {
  std::lock_guard lock(state_->mutex);
  state_->jobs.push_back(std::move(job));
  // Idle threads are compared with queued jobs. With 2 idle threads and 3 jobs queued, a new
  // thread starts if the cap allows, because each idle thread is claimed by an earlier job.
  if (state_->idle >= state_->jobs.size()) {
    state_->wake.notify_one();
  } else if (state_->threads < state_->max_threads) {
    ++state_->threads;
    std::thread([s = state_] { blocking_worker(s); }).detach();
  }
  // Otherwise every thread is busy and the job waits for the first free one.
}

std::string describe_exception(std::exception_ptr e) {
  try {
    std::rethrow_exception(std::move(e));
  } catch (const std::exception& ex) {
    return ex.what();
  } catch (...) {
    return "unknown exception";
  }
}

}  // namespace detail

Runtime::Runtime(std::size_t workers, std::size_t max_blocking_threads)
    : blocking_(std::make_shared<detail::BlockingPool>(max_blocking_threads)) {
  // Zero workers means the hardware concurrency, but at least 2, including when the hardware
  // reports 0.
  if (workers == 0) workers = std::max(2u, std::thread::hardware_concurrency());
  workers_ = std::make_unique<asio::thread_pool>(workers);
}

Runtime::~Runtime() {
  // There is nothing to stop once shutdown has taken the pool.
  if (!workers_) return;
  workers_->stop();
  if (workers_->get_executor().running_in_this_thread()) {
    // The last owner went away inside one of our own tasks: a pool cannot
    // join itself, so its threads are left to wind down with the process.
    static_cast<void>(workers_.release());
    return;
  }
  workers_->join();
}

asio::any_io_executor Runtime::executor() { return workers_->get_executor(); }

void Runtime::shutdown() {
  std::unique_ptr<asio::thread_pool> pool;
  {
    std::lock_guard lock(mutex_);
    // Once the pool is moved out under the mutex, spawn sees null and drops later tasks. The join
    // happens outside the lock, so a running task that calls spawn does not deadlock.
    pool = std::move(workers_);
  }
  if (!pool) return;
  pool->stop();
  pool->join();
  pool.reset();  // destroys the pending tasks
}

void Runtime::spawn(Task<void> task) {
  std::lock_guard lock(mutex_);
  if (!workers_) return;
  // An exception that escapes a task is printed to stderr and goes no further.
  asio::co_spawn(workers_->get_executor(), std::move(task), [](std::exception_ptr e) {
    if (e) std::fprintf(stderr, "task ended with an exception: %s\n", detail::describe_exception(e).c_str());
  });
}

Task<void> sleep_for(std::chrono::steady_clock::duration duration) {
  // A zero or negative duration returns without suspending.
  if (duration <= std::chrono::steady_clock::duration::zero()) co_return;
  asio::steady_timer timer(co_await asio::this_coro::executor, duration);
  co_await timer.async_wait(asio::use_awaitable);
}

}  // namespace lv::desktop
