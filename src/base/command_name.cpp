/*
 * Splits a command name into its receiver without copying; names without the "plugin:" prefix go
 * to the application whole. For example, "plugin:shell|open|x" gives facility "shell" and command
 * "open".
 */
#include "base/command_name.hpp"

namespace lv {

CommandTarget split_command_name(std::string_view name) {
  constexpr std::string_view prefix = "plugin:";
  if (!name.starts_with(prefix)) return {CommandTarget::Kind::Application, {}, name};
  std::string_view rest = name.substr(prefix.size());
  auto bar = rest.find('|');
  if (bar == std::string_view::npos) return {CommandTarget::Kind::Facility, rest, {}};
  std::string_view command = rest.substr(bar + 1);
  return {CommandTarget::Kind::Facility, rest.substr(0, bar), command.substr(0, command.find('|'))};
}

std::string command_not_found_text(const CommandTarget& target) {
  std::string text = "Command ";
  text.append(target.command).append(" not found");
  return text;
}

}  // namespace lv
