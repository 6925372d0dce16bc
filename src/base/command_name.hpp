// The names pages invoke commands by, as the command gate and the shell's
// bridge both read them: a name that begins with "plugin:" belongs to one of
// the shell's facilities, every other name to the application.
#pragma once

#include <string>
#include <string_view>

namespace lv {

// Who receives a command. For a facility's command, the facility is the text
// after "plugin:" up to the first "|", the command the text after it up to
// the next "|" (empty without a "|"). The views point into the name.
struct CommandTarget {
  enum class Kind { Application, Facility } kind = Kind::Application;
  std::string_view facility;  // Facility only
  std::string_view command;   // the whole name for an application command
};
CommandTarget split_command_name(std::string_view name);

// The answer to an admitted call whose receiver does not handle it:
// "Command <name> not found", with a facility command's part after the bar.
std::string command_not_found_text(const CommandTarget& target);
inline std::string command_not_found_text(std::string_view name) {
  return command_not_found_text(split_command_name(name));
}

}  // namespace lv
