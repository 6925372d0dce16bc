// Runs an application task to its end while the test's thread serves the
// fake shell's main-thread queue, as the program's main thread would: what
// the task hands to the main thread runs here, between its own steps.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <optional>
#include <utility>

#include "desktop/app.hpp"
#include "desktop/fake/fake_shell.hpp"
#include "desktop/runtime.hpp"

namespace lv::test {

// The task's value; none (and a failed expectation) when it did not finish
// within ten seconds.
template <class T>
std::optional<T> run_to_end(desktop::fake::Shell& shell, const desktop::AppHandle& app, desktop::Task<T> task) {
  std::optional<T> value;
  std::atomic<bool> done{false};
  app.spawn([](desktop::AppHandle a, desktop::Task<T> t, std::optional<T>& out,
               std::atomic<bool>& finished) -> desktop::Task<void> {
    out.emplace(co_await std::move(t));
    finished = true;
    (void)a.run_on_main_thread([] {});  // wakes the pumping thread
  }(app, std::move(task), value, done));
  // Short rounds: once the loop has ended nothing wakes the pumping thread.
  for (int round = 0; round < 200 && !done; ++round)
    shell.pump_until([&] { return done.load(); }, std::chrono::milliseconds(50));
  EXPECT_TRUE(done.load());
  return value;
}

}  // namespace lv::test
