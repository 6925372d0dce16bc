/*
 * Resolves XDG base directories, using environment values only when they are absolute paths.
 */
#include "desktop/gtk/xdg.hpp"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

namespace lv::desktop::gtk {
namespace {
std::string home() {
  if (const char* h = std::getenv("HOME"); h && *h) return h;
  if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir) return pw->pw_dir;
  return "/";
}
}  // namespace

std::string xdg_config_home() {
  // A relative XDG_CONFIG_HOME such as "config" is ignored in favour of $HOME/.config.
  if (const char* c = std::getenv("XDG_CONFIG_HOME"); c && *c == '/') return c;
  return home() + "/.config";
}

std::string xdg_runtime_dir() {
  if (const char* r = std::getenv("XDG_RUNTIME_DIR"); r && *r == '/') return r;
  std::string dir = "/tmp/larkvault-runtime-" + std::to_string(getuid());
  mkdir(dir.c_str(), 0700);
  struct stat st {};
  // Someone else's folder of that name must not carry our endpoint.
  if (lstat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == getuid() && (st.st_mode & 077) == 0)
    return dir;
  dir = home() + "/.cache";
  mkdir(dir.c_str(), 0700);
  dir += "/larkvault-runtime";
  mkdir(dir.c_str(), 0700);
  return dir;
}

}  // namespace lv::desktop::gtk
