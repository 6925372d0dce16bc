/*
 * Gives the process's arguments as UTF-8 strings. On Windows it splits the wide command line with
 * CommandLineToArgvW; elsewhere it splits /proc/self/cmdline at its NUL bytes.
 */
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "desktop/core.hpp"

#ifdef _WIN32
#include <windows.h>
#include <shellapi.h>

#include "base/win/text.hpp"
#endif

namespace lv::desktop::detail {

std::vector<std::string> process_arguments() {
  std::vector<std::string> args;
#ifdef _WIN32
  int count = 0;
  LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
  // If the split fails, the list is empty. On success the array is freed with LocalFree, as
  // CommandLineToArgvW requires.
  if (!wide) return args;
  for (int i = 0; i < count; ++i) {
    args.push_back(to_utf8(wide[i]));
  }
  LocalFree(wide);
#else
  std::ifstream in("/proc/self/cmdline", std::ios::binary);
  std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::size_t start = 0;
  while (start < all.size()) {
    auto end = all.find('\0', start);
    if (end == std::string::npos) end = all.size();
    args.push_back(all.substr(start, end - start));
    start = end + 1;
  }
#endif
  return args;
}

}  // namespace lv::desktop::detail
