/*
 * Gives the process's command line as UTF-8 arguments, split by the Windows command-line rules.
 */
#include "desktop/process_arguments.hpp"

#include <windows.h>
#include <shellapi.h>

#include "base/win/text.hpp"

namespace lv::desktop::detail {

std::vector<std::string> process_arguments() {
  std::vector<std::string> args;
  int count = 0;
  LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
  // A failed split yields no arguments at all.
  if (!wide) return args;
  for (int i = 0; i < count; ++i) {
    args.push_back(to_utf8(wide[i]));
  }
  LocalFree(wide);
  return args;
}

}  // namespace lv::desktop::detail
