// The external opener: the desktop's default handler through xdg-open.
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <thread>

#include "desktop/gtk/facilities_gtk.hpp"

extern char** environ;

namespace lv::desktop::gtk {
namespace {

std::string os_error_text(int code) {
  std::string text = std::strerror(code);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\n')) text.pop_back();
  return text + " (os error " + std::to_string(code) + ")";
}

class XdgOpener final : public Opener {
 public:
  Status open_url(const std::string& url) override {
    // A leading dash would read as an option of the launcher.
    if (url.empty() || url.front() == '-') return make_error(os_error_text(EINVAL));
    // The URL is one argument of its own: nothing in it reaches a shell.
    const char* argv[] = {"xdg-open", url.c_str(), nullptr};
    pid_t pid = 0;
    int rc = posix_spawnp(&pid, "xdg-open", nullptr, nullptr, const_cast<char* const*>(argv), environ);
    if (rc != 0) return make_error(os_error_text(rc));
    // Reap the launcher without waiting for it here: it may stay while the
    // handler runs.
    std::thread([pid] {
      int status = 0;
      waitpid(pid, &status, 0);
    }).detach();
    return {};
  }
};

}  // namespace

std::shared_ptr<Opener> make_opener() { return std::make_shared<XdgOpener>(); }

}  // namespace lv::desktop::gtk
