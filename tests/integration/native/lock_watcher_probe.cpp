// Starts the lock watcher and prints "lock-vault" for each emit, until
// standard input ends.
#include <cstdio>
#include <iostream>
#include <string>

#include "native/lock_watcher.hpp"

int main() {
  lv::native::start_system_lock_watcher([] {
    std::printf("lock-vault\n");
    std::fflush(stdout);
  });
  std::string ignored;
  while (std::getline(std::cin, ignored)) {
  }
}
