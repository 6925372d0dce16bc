/*
 * Turns a Windows error code into an error whose text is the system message, or else the fallback
 * text plus the number.
 */
#include "updater/win/error_text.hpp"

#include <string>

#include "base/win/text.hpp"

namespace lv::updater {

Error windows_error(DWORD code, HMODULE messages_from, std::string_view unnamed) {
  std::string text = system_message(code, messages_from);
  // With no message available, code 5 and the default fallback give "error 5".
  if (text.empty()) text = std::string(unnamed) + std::to_string(code);
  return make_error(std::move(text));
}

}  // namespace lv::updater
