// One instance per user session. The first launch holds a lock file and
// listens on a Unix socket beside it, both in $XDG_RUNTIME_DIR and named
// after the application identifier. A later launch that cannot take the lock
// sends its arguments and working directory there, waits for the receipt and
// ends with code 0. Taking the lock first makes two simultaneous launches
// agree on one winner.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "desktop/gtk/facilities_gtk.hpp"
#include "desktop/gtk/gtk_backend.hpp"
#include "desktop/gtk/xdg.hpp"

namespace lv::desktop::gtk {
namespace {

constexpr std::size_t kMaxMessage = 1 << 20;  // arguments and working directory
constexpr auto kContactTimeout = std::chrono::seconds(10);

std::string errno_text(const std::string& what) { return what + ": " + std::strerror(errno); }

bool write_all(int fd, const std::string& data) {
  std::size_t done = 0;
  while (done < data.size()) {
    ssize_t n = send(fd, data.data() + done, data.size() - done, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

bool read_all(int fd, std::string& out, std::size_t limit) {
  char buf[4096];
  for (;;) {
    ssize_t n = recv(fd, buf, sizeof buf, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) return true;
    out.append(buf, static_cast<std::size_t>(n));
    if (out.size() > limit) return false;
  }
}

sockaddr_un address_of(const std::string& path) {
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::strncpy(addr.sun_path, path.c_str(), sizeof(addr.sun_path) - 1);
  return addr;
}

std::string current_dir() {
  std::vector<char> buf(PATH_MAX);
  return getcwd(buf.data(), buf.size()) ? std::string(buf.data()) : std::string();
}

// The second launch: hand over and report whether the running one took it.
bool hand_over(const std::string& socket_path, const std::vector<std::string>& args) {
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  sockaddr_un addr = address_of(socket_path);
  bool ok = connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
  if (ok) {
    Json message{{"args", args}, {"cwd", current_dir()}};
    ok = write_all(fd, message.dump(-1, ' ', false, Json::error_handler_t::replace)) && shutdown(fd, SHUT_WR) == 0;
    std::string receipt;
    ok = ok && read_all(fd, receipt, 16) && receipt == "ok";
  }
  close(fd);
  return ok;
}

// The first launch: receives later launches for the life of the process.
void serve(int listener, GtkBackend* backend, SingleInstanceCallback callback) {
  for (;;) {
    int fd = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) {
      if (errno == EINTR || errno == ECONNABORTED) continue;
      return;
    }
    // Only this user's own launches may hand us arguments.
    ucred peer{};
    socklen_t len = sizeof peer;
    std::string body;
    bool ok = getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &len) == 0 && peer.uid == getuid() &&
              read_all(fd, body, kMaxMessage);
    Json message = ok ? Json::parse(body, nullptr, false) : Json();
    std::vector<std::string> args;
    std::string cwd;
    ok = ok && message.is_object() && message.contains("args") && message["args"].is_array() &&
         message.contains("cwd") && message["cwd"].is_string();
    if (ok) {
      for (const auto& a : message["args"]) {
        if (!a.is_string()) ok = false;
        else args.push_back(a.get<std::string>());
      }
      cwd = message["cwd"].get<std::string>();
    }
    if (ok) {
      AppHandle app = backend->app();
      ok = app.run_on_main_thread([callback, app, args = std::move(args), cwd = std::move(cwd)]() mutable {
                  if (callback) callback(app, std::move(args), std::move(cwd));
                }).ok();
    }
    if (ok) write_all(fd, "ok");
    close(fd);
  }
}

}  // namespace

Status setup_single_instance(GtkBackend& backend, const std::string& identifier, SingleInstanceCallback callback) {
  std::string dir = xdg_runtime_dir();
  std::string lock_path = dir + "/" + identifier + ".lock";
  std::string socket_path = dir + "/" + identifier + ".sock";
  if (socket_path.size() >= sizeof(sockaddr_un{}.sun_path)) return make_error("single instance: path too long");

  int lock = open(lock_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (lock < 0) return make_error(errno_text("single instance: " + lock_path));
  auto deadline = std::chrono::steady_clock::now() + kContactTimeout;
  for (;;) {
    if (flock(lock, LOCK_EX | LOCK_NB) == 0) break;  // we are the first
    if (errno != EWOULDBLOCK) return make_error(errno_text("single instance: lock"));
    if (hand_over(socket_path, backend.core().context().args)) std::exit(0);
    // The running instance is still starting (or just ending): try again.
    if (std::chrono::steady_clock::now() > deadline)
      return make_error("single instance: the running instance does not answer");
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  // The lock stays held (fd open) until the process ends.
  unlink(socket_path.c_str());
  int listener = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (listener < 0) return make_error(errno_text("single instance: socket"));
  sockaddr_un addr = address_of(socket_path);
  mode_t old_mask = umask(077);
  int bound = bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  umask(old_mask);
  if (bound != 0 || listen(listener, 16) != 0) {
    close(listener);
    return make_error(errno_text("single instance: " + socket_path));
  }
  std::thread(serve, listener, &backend, std::move(callback)).detach();
  return {};
}

}  // namespace lv::desktop::gtk

