/*
 * Adapts the Run-key launch calls to the shell's Autostart interface: each call builds the entry
 * from the product name in UTF-16, returns that step's error if it fails, and otherwise hands the
 * entry on.
 */
#include "native/win/run_key_autostart.hpp"

#include "base/win/text.hpp"
#include "native/win/windows_error.hpp"

namespace lv::native::win {

RunKeyAutostart::RunKeyAutostart(std::string product_name) : product_name_(std::move(product_name)) {}

Result<RunKeyEntry> RunKeyAutostart::entry() const {
  return run_key_entry_for_this_executable(to_utf16(product_name_));
}

Status RunKeyAutostart::enable() {
  auto e = entry();
  if (!e.ok()) return e.error();
  return enable_run_key_launch(*e);
}

Status RunKeyAutostart::disable() {
  auto e = entry();
  if (!e.ok()) return e.error();
  return disable_run_key_launch(*e);
}

Result<bool> RunKeyAutostart::is_enabled() {
  auto e = entry();
  if (!e.ok()) return e.error();
  return run_key_launch_enabled(*e);
}

}  // namespace lv::native::win
