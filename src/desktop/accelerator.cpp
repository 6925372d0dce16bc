/*
 * Parses text such as "CmdOrCtrl+Shift+F5" into a modifier bit set and one canonical key name.
 * parse_accelerator splits on "+", trims each part and tries it first as a modifier (lower-cased)
 * and then as the key. An empty part, a part after the key, an unknown word or a missing key is an
 * error quoting the whole text.
 */
#include "desktop/accelerator.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <string>
#include <utility>

namespace lv::desktop {
namespace {

std::string lower(std::string_view s) {
  std::string out(s);
  std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
  return out;
}

std::string trim(std::string_view s) {
  // Only spaces and tabs are trimmed; an all-blank part comes back empty and the caller rejects
  // it.
  auto b = s.find_first_not_of(" \t");
  if (b == std::string_view::npos) return {};
  auto e = s.find_last_not_of(" \t");
  return std::string(s.substr(b, e - b + 1));
}

unsigned modifier_of(const std::string& token) {
  static const std::array<std::pair<const char*, unsigned>, 12> kModifiers{{
      {"ctrl", Accelerator::ctrl},
      {"control", Accelerator::ctrl},
      {"cmdorctrl", Accelerator::ctrl},
      {"commandorcontrol", Accelerator::ctrl},
      {"cmdorcontrol", Accelerator::ctrl},
      {"commandorctrl", Accelerator::ctrl},
      {"alt", Accelerator::alt},
      {"option", Accelerator::alt},
      {"shift", Accelerator::shift},
      {"super", Accelerator::super},
      {"meta", Accelerator::super},
      {"cmd", Accelerator::super},
  }};
  // Input is already lower-case, so "Command", "CMD" and "cmd" all give super; every CmdOrCtrl
  // spelling gives ctrl.
  if (token == "command") return Accelerator::super;
  for (const auto& [name, bit] : kModifiers)
    if (token == name) return bit;
  return 0;
}

// The canonical key name, or empty when the token is no key.
std::string key_of(const std::string& raw) {
  std::string t = lower(raw);
  // One letter or digit is upper-cased: "p" gives "P", and "f" alone is the letter F, not a
  // function key.
  if (t.size() == 1 && std::isalnum(static_cast<unsigned char>(t[0])))
    return std::string(1, static_cast<char>(std::toupper(static_cast<unsigned char>(t[0]))));
  if (t.size() >= 2 && t.size() <= 3 && t[0] == 'f' &&
      std::all_of(t.begin() + 1, t.end(), [](unsigned char c) { return std::isdigit(c); })) {
    // The tail is one or two digits here, so "f05" gives F5, "f0" and "f25" give empty; "f100"
    // skips this branch and is unknown.
    int n = std::stoi(t.substr(1));
    if (n >= 1 && n <= 24) return "F" + std::to_string(n);
    return {};
  }
  static const std::array<std::pair<const char*, const char*>, 16> kNamed{{
      {"space", "Space"},
      {"enter", "Enter"},
      {"return", "Enter"},
      {"tab", "Tab"},
      {"escape", "Escape"},
      {"esc", "Escape"},
      {"backspace", "Backspace"},
      {"delete", "Delete"},
      {"insert", "Insert"},
      {"home", "Home"},
      {"end", "End"},
      {"pageup", "PageUp"},
      {"pagedown", "PageDown"},
      {"up", "Up"},
      {"down", "Down"},
      {"left", "Left"},
  }};
  // Names match the lower-cased `t`, so "PageUp" and "pageup" both give "PageUp".
  if (t == "right") return "Right";
  for (const auto& [name, canonical] : kNamed)
    if (t == name) return canonical;
  return {};
}

}  // namespace

Result<Accelerator> parse_accelerator(std::string_view text) {
  Accelerator acc;
  bool have_key = false;
  std::size_t start = 0;
  // The <= lets a trailing "+" yield one more, empty part: "Ctrl+", "Ctrl++" and "" all fail with
  // "empty part".
  while (start <= text.size()) {
    std::size_t plus = text.find('+', start);
    std::string token = trim(text.substr(start, plus == std::string_view::npos ? std::string_view::npos : plus - start));
    if (token.empty()) return make_error("invalid shortcut \"" + std::string(text) + "\": empty part");
    // This runs on the part after the key, so "P+Ctrl" fails here rather than being read as a
    // modifier.
    if (have_key) return make_error("invalid shortcut \"" + std::string(text) + "\": the key must come last");
    if (unsigned bit = modifier_of(lower(token))) {
      // A repeated modifier sets the same bit again: "Ctrl+Control+P" has just ctrl.
      acc.modifiers |= bit;
    } else {
      std::string key = key_of(token);
      if (key.empty()) return make_error("invalid shortcut \"" + std::string(text) + "\": unknown key " + token);
      acc.key = std::move(key);
      have_key = true;
    }
    if (plus == std::string_view::npos) break;
    start = plus + 1;
  }
  // "Ctrl+Shift" ends with no key and fails.
  if (!have_key) return make_error("invalid shortcut \"" + std::string(text) + "\": no key");
  return acc;
}

}  // namespace lv::desktop
