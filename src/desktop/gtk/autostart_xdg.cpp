// Launch at login: an XDG autostart entry named after the product that
// starts this executable by its full path, with the configured arguments
// (the road native/launch_at_login.hpp takes on Linux).
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "base/atomic_file.hpp"
#include "desktop/gtk/facilities_gtk.hpp"
#include "desktop/gtk/xdg.hpp"

namespace lv::desktop::gtk {
namespace {

namespace fs = std::filesystem;

// A desktop entry's Exec argument: quoted, with the reserved characters
// escaped, and "%" doubled so no field code is read into it.
std::string exec_quote(const std::string& arg) {
  std::string out = "\"";
  for (char c : arg) {
    if (c == '"' || c == '`' || c == '$' || c == '\\') out += '\\';
    if (c == '%') out += '%';
    out += c;
  }
  return out + "\"";
}

std::string trim(std::string s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.pop_back();
  std::size_t b = 0;
  while (b < s.size() && (s[b] == ' ' || s[b] == '\t')) ++b;
  return s.substr(b);
}

class XdgAutostart final : public Autostart {
 public:
  XdgAutostart(std::string name, std::vector<std::string> args) : name_(std::move(name)), args_(std::move(args)) {}

  Status enable() override {
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec) return make_error("cannot find the executable: " + ec.message());
    std::string exec = exec_quote(exe.string());
    for (const auto& a : args_) exec += " " + exec_quote(a);
    // Written whole: an entry the user had switched off is switched on again.
    std::ostringstream text;
    text << "[Desktop Entry]\nType=Application\nVersion=1.0\nName=" << name_ << "\nExec=" << exec
         << "\nTerminal=false\nX-GNOME-Autostart-enabled=true\n";
    return write_file_atomically(path().string(), text.str());
  }

  Status disable() override {
    std::error_code ec;
    fs::remove(path(), ec);  // no entry: nothing to do
    if (ec) return make_error("cannot remove " + path().string() + ": " + ec.message());
    return {};
  }

  Result<bool> is_enabled() override {
    fs::path entry = path();
    std::error_code ec;
    auto status = fs::status(entry, ec);
    if (status.type() == fs::file_type::not_found) return false;
    // Whatever cannot be read as an entry (a folder, a file we may not read)
    // launches nothing: never report it as on.
    if (ec) return make_error("cannot read " + entry.string() + ": " + ec.message());
    if (status.type() != fs::file_type::regular) return make_error("cannot read " + entry.string() + ": not a file");
    std::ifstream in(entry);
    if (!in) return make_error("cannot read " + entry.string() + ": " + std::strerror(errno));
    // Switched off by the user: Hidden=true or X-GNOME-Autostart-enabled=false.
    std::string line;
    bool in_entry = false, has_entry = false, has_exec = false;
    while (std::getline(in, line)) {
      line = trim(line);
      if (!line.empty() && line.front() == '[') {
        in_entry = line == "[Desktop Entry]";
        has_entry = has_entry || in_entry;
        continue;
      }
      if (!in_entry) continue;
      auto eq = line.find('=');
      if (eq == std::string::npos) continue;
      std::string key = trim(line.substr(0, eq)), value = trim(line.substr(eq + 1));
      if (key == "Hidden" && value == "true") return false;
      if (key == "X-GNOME-Autostart-enabled" && value == "false") return false;
      if (key == "Exec" && !value.empty()) has_exec = true;
    }
    if (in.bad()) return make_error("cannot read " + entry.string());
    // A file without an entry that starts something is not a launch entry.
    return has_entry && has_exec;
  }

 private:
  fs::path path() const { return fs::path(xdg_config_home()) / "autostart" / (name_ + ".desktop"); }
  std::string name_;
  std::vector<std::string> args_;
};

}  // namespace

std::shared_ptr<Autostart> make_autostart(const AutostartConfig& config, const std::string& product_name) {
  return std::make_shared<XdgAutostart>(config.name.value_or(product_name), config.args);
}

}  // namespace lv::desktop::gtk
