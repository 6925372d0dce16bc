/*
 * Tests the task runtime. spawn_blocking runs a function off the worker and the awaiting task
 * resumes on a worker, and a thrown exception becomes an error result. Blocking jobs do not starve
 * each other, and sleep_for suspends without holding a worker.
 */
#include "desktop/runtime.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "run_task.hpp"

namespace lv::desktop {
namespace {

using test::run_task;

TEST(Runtime, BlockingJobGivesItsValueOrTheJoinFailure) {
  Runtime rt(2);
  auto value = run_task(rt, rt.spawn_blocking([] { return 42; }));
  ASSERT_TRUE(value.ok());
  EXPECT_EQ(*value, 42);

  // The exception text is wrapped with a blocking task failed prefix.
  auto failed = run_task(rt, rt.spawn_blocking([]() -> int { throw std::runtime_error("boom"); }));
  ASSERT_FALSE(failed.ok());
  EXPECT_EQ(failed.error().message, "blocking task failed: boom");

  // A job returning void yields a Status rather than a value.
  Status done = run_task(rt, rt.spawn_blocking([] {}));
  EXPECT_TRUE(done.ok());
}

TEST(Runtime, BlockingJobRunsOffTheWorkerAndTheTaskResumesOnIt) {
  Runtime rt(1);
  struct Threads {
    std::thread::id before, job, after;
  };
  auto t = run_task(rt, [](Runtime& r) -> Task<Threads> {
    Threads out;
    out.before = std::this_thread::get_id();
    auto job = co_await r.spawn_blocking([] { return std::this_thread::get_id(); });
    out.job = *job;
    out.after = std::this_thread::get_id();
    co_return out;
  }(rt));
  EXPECT_NE(t.job, t.before);
  EXPECT_EQ(t.after, t.before);  // the only worker
}

TEST(Runtime, WaitingBlockingJobsDoNotStarveEachOther) {
  // Two jobs that can only finish together: a pool of one thread would hang.
  // (A mutex and condition variable: std::latch's wait misses wake-ups in
  // the mingw build's libstdc++.)
  struct Meeting {
    std::mutex m;
    std::condition_variable cv;
    int arrived = 0;
    // Each job counts itself in and waits until the other has arrived as well, then both return.
    void arrive_and_wait() {
      std::unique_lock lock(m);
      ++arrived;
      cv.notify_all();
      cv.wait(lock, [&] { return arrived == 2; });
    }
  };
  Runtime rt(1);
  Meeting both;
  auto task = [](Runtime& r, Meeting& l) -> Task<int> {
    auto v = co_await r.spawn_blocking([&l] {
      l.arrive_and_wait();
      return 1;
    });
    co_return *v;
  };
  std::promise<int> first;
  auto fut = first.get_future();
  // The first task runs in the background while run_task awaits the second, so both jobs wait at
  // the same time.
  rt.spawn([](Task<int> t, std::promise<int>& p) -> Task<void> { p.set_value(co_await std::move(t)); }(
      task(rt, both), first));
  EXPECT_EQ(run_task(rt, task(rt, both)), 1);
  ASSERT_EQ(fut.wait_for(std::chrono::seconds(10)), std::future_status::ready);
  EXPECT_EQ(fut.get(), 1);
}

TEST(Runtime, ASleepingTaskHoldsNoThread) {
  Runtime rt(1);
  std::atomic<bool> woke{false};
  rt.spawn([](std::atomic<bool>& w) -> Task<void> {
    // The hour-long sleep does not end within the test, and shutdown is called while the sleeper
    // is still suspended, so woke stays false.
    co_await sleep_for(std::chrono::hours(1));
    w = true;
  }(woke));
  // With one worker, this only runs if the sleeper released it.
  auto v = run_task(rt, []() -> Task<int> { co_return 7; }());
  EXPECT_EQ(v, 7);
  EXPECT_FALSE(woke);
  rt.shutdown();
}

TEST(Runtime, SleepEndsAfterItsDuration) {
  Runtime rt(1);
  auto elapsed = run_task(rt, []() -> Task<std::chrono::steady_clock::duration> {
    auto start = std::chrono::steady_clock::now();
    co_await sleep_for(std::chrono::milliseconds(30));
    co_return std::chrono::steady_clock::now() - start;
  }());
  // Only a lower bound is checked, since the wake-up may come late.
  EXPECT_GE(elapsed, std::chrono::milliseconds(30));
}

}  // namespace
}  // namespace lv::desktop
