// POSIX threads on both targets: std::thread cannot set a stack size, and
// mingw-w64's posix thread model gives Windows builds the same calls.
#include <pthread.h>

#include <cstring>

#include "app/sized_thread.hpp"

namespace lv::app {
namespace {

void* thread_main(void* arg) {
  (*static_cast<std::function<void()>*>(arg))();
  return nullptr;
}

}  // namespace

Status run_joined_thread(std::size_t stack_size, std::function<void()> body) {
  pthread_attr_t attr;
  if (const int rc = pthread_attr_init(&attr); rc != 0) return make_error(std::strerror(rc));
  int rc = pthread_attr_setstacksize(&attr, stack_size);
  pthread_t thread{};
  if (rc == 0) rc = pthread_create(&thread, &attr, thread_main, &body);
  pthread_attr_destroy(&attr);
  if (rc != 0) return make_error(std::strerror(rc) + std::string(" (os error ") + std::to_string(rc) + ")");
  pthread_join(thread, nullptr);
  return {};
}

}  // namespace lv::app
