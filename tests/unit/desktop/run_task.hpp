// Runs a task on a runtime and waits for its value on the test's thread.
#pragma once

#include <chrono>
#include <future>

#include "desktop/runtime.hpp"

namespace lv::test {

template <class T>
T run_task(desktop::Runtime& rt, desktop::Task<T> task, std::chrono::seconds timeout = std::chrono::seconds(10)) {
  std::promise<T> done;
  auto fut = done.get_future();
  rt.spawn([](desktop::Task<T> t, std::promise<T>& p) -> desktop::Task<void> {
    p.set_value(co_await std::move(t));
  }(std::move(task), done));
  if (fut.wait_for(timeout) != std::future_status::ready) throw std::runtime_error("task did not finish");
  return fut.get();
}

}  // namespace lv::test
