// The external opener: the desktop's default handler for the URL's scheme,
// as the XDG MIME associations name it, launched through GIO. GIO answers
// once the handler is started and does not wait for it, so a browser that
// stays open holds up nothing; a scheme without a handler (or whose
// handler's program is missing) and a launch that cannot start are errors the
// caller sees.
#include <gio/gio.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "desktop/gtk/facilities_gtk.hpp"

namespace lv::desktop::gtk {
namespace {

std::string os_error_text(int code) {
  std::string text = std::strerror(code);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\n')) text.pop_back();
  return text + " (os error " + std::to_string(code) + ")";
}

// The system error behind a failed launch. GIO's spawn errors stand for the
// errno of exec; a scheme with no handler at all reads as GIO reports it,
// "Operation not supported".
int launch_errno(const GError* error) {
  if (error->domain == G_SPAWN_ERROR) {
    switch (error->code) {
      case G_SPAWN_ERROR_FORK: return EAGAIN;
      case G_SPAWN_ERROR_CHDIR: return ENOENT;
      case G_SPAWN_ERROR_ACCES: return EACCES;
      case G_SPAWN_ERROR_PERM: return EPERM;
      case G_SPAWN_ERROR_TOO_BIG: return E2BIG;
      case G_SPAWN_ERROR_NOEXEC: return ENOEXEC;
      case G_SPAWN_ERROR_NAMETOOLONG: return ENAMETOOLONG;
      case G_SPAWN_ERROR_NOENT: return ENOENT;
      case G_SPAWN_ERROR_NOMEM: return ENOMEM;
      case G_SPAWN_ERROR_NOTDIR: return ENOTDIR;
      case G_SPAWN_ERROR_LOOP: return ELOOP;
      case G_SPAWN_ERROR_TXTBUSY: return ETXTBSY;
      case G_SPAWN_ERROR_NFILE: return ENFILE;
      case G_SPAWN_ERROR_MFILE: return EMFILE;
      case G_SPAWN_ERROR_INVAL: return EINVAL;
      case G_SPAWN_ERROR_ISDIR: return EISDIR;
      case G_SPAWN_ERROR_LIBBAD: return ELIBBAD;
      default: return EIO;
    }
  }
  if (error->domain == G_IO_ERROR) {
    switch (error->code) {
      case G_IO_ERROR_NOT_FOUND: return ENOENT;
      case G_IO_ERROR_PERMISSION_DENIED: return EACCES;
      case G_IO_ERROR_INVALID_ARGUMENT: return EINVAL;
      default: return EOPNOTSUPP;
    }
  }
  return EIO;
}

class DesktopOpener final : public Opener {
 public:
  Status open_url(const std::string& url) override {
    // A leading dash would read as an option of the handler.
    if (url.empty() || url.front() == '-') return make_error(os_error_text(EINVAL));
    GError* error = nullptr;
    // The URL reaches the handler as one argument of its own: nothing in it
    // passes through a shell.
    if (!g_app_info_launch_default_for_uri(url.c_str(), nullptr, &error)) {
      const int code = error != nullptr ? launch_errno(error) : EIO;
      if (error != nullptr) g_error_free(error);
      return make_error(os_error_text(code));
    }
    return {};
  }
};

}  // namespace

std::shared_ptr<Opener> make_opener() { return std::make_shared<DesktopOpener>(); }

}  // namespace lv::desktop::gtk
