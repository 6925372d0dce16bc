// Runs a task on a runtime and waits for its value on the test's thread.
#pragma once

#include <chrono>
#include <future>

#include "desktop/runtime.hpp"

namespace lv::desktop::testing {

template <class T>
T run_task(Runtime& rt, Task<T> task, std::chrono::seconds timeout = std::chrono::seconds(10)) {
  std::promise<T> done;
  auto fut = done.get_future();
  rt.spawn([](Task<T> t, std::promise<T>& p) -> Task<void> { p.set_value(co_await std::move(t)); }(std::move(task), done));
  if (fut.wait_for(timeout) != std::future_status::ready) throw std::runtime_error("task did not finish");
  return fut.get();
}

}  // namespace lv::desktop::testing
