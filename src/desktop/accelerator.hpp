// Key combinations written as text: "CmdOrCtrl+Alt+P". Modifiers (any case):
// Ctrl/Control, Alt/Option, Shift, Super/Meta/Cmd/Command, and
// CmdOrCtrl/CommandOrControl (Ctrl here); then exactly one key: a letter, a
// digit, F1-F24, or a named key (Space, Enter, Tab, Escape, ...).
#pragma once

#include <string>
#include <string_view>

#include "base/result.hpp"

namespace lv::desktop {

struct Accelerator {
  enum Modifier : unsigned { ctrl = 1, alt = 2, shift = 4, super = 8 };
  unsigned modifiers = 0;
  std::string key;  // canonical: "P", "7", "F5", "Space", ...
  friend bool operator==(const Accelerator&, const Accelerator&) = default;
};

Result<Accelerator> parse_accelerator(std::string_view text);

}  // namespace lv::desktop
