/*
 * Splits the NUL-separated contents of /proc/self/cmdline into the process's arguments, keeping
 * their order.
 */
#include "desktop/process_arguments.hpp"

#include <fstream>
#include <iterator>

namespace lv::desktop::detail {

std::vector<std::string> process_arguments() {
  std::vector<std::string> args;
  std::ifstream in("/proc/self/cmdline", std::ios::binary);
  std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::size_t start = 0;
  while (start < all.size()) {
    auto end = all.find('\0', start);
    // A last argument with no trailing NUL is still taken, so "a\0b\0" and "a\0b" both give "a"
    // and "b".
    if (end == std::string::npos) end = all.size();
    args.push_back(all.substr(start, end - start));
    start = end + 1;
  }
  return args;
}

}  // namespace lv::desktop::detail
