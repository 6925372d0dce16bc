// Runs a function on a new thread with a stack of a given size and waits for
// it to end. std::thread cannot choose its stack size.
#pragma once

#include <cstddef>
#include <functional>

#include "base/result.hpp"

namespace lv::app {

// Fails, with the system's error text, only when the thread cannot be
// started; `body` then never runs.
Status run_joined_thread(std::size_t stack_size, std::function<void()> body);

}  // namespace lv::app
