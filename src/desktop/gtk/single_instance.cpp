// One instance per user session. The first launch holds a lock file and
// listens on a Unix socket beside it, both in $XDG_RUNTIME_DIR and named
// after the application identifier. A later launch that cannot take the lock
// hands its arguments and working directory over there, and ends with code 0
// once the running instance has answered. Taking the lock first makes two
// simultaneous launches agree on one winner.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "desktop/gtk/facilities_gtk.hpp"
#include "desktop/gtk/gtk_backend.hpp"
#include "desktop/gtk/launch_channel.hpp"
#include "desktop/gtk/xdg.hpp"

namespace lv::desktop::gtk {
namespace {

// How long a second launch keeps trying: the running instance may be just
// starting (no listener yet) or just ending (lock not yet free).
constexpr auto kContactTimeout = std::chrono::seconds(10);

std::string errno_text(const std::string& what) { return what + ": " + std::strerror(errno); }

std::string current_dir() {
  std::vector<char> buf(PATH_MAX);
  return getcwd(buf.data(), buf.size()) ? std::string(buf.data()) : std::string();
}

std::string launch_message(const std::vector<std::string>& args) {
  Json message{{"args", args}, {"cwd", current_dir()}};
  return message.dump(-1, ' ', false, Json::error_handler_t::replace);
}

// In the running instance, on the listener's thread.
std::optional<LaunchAnswer> receive_launch(GtkBackend* backend, const SingleInstanceCallback& callback,
                                           const std::string& body) {
  Json message = Json::parse(body, nullptr, false);
  bool ok = message.is_object() && message.contains("args") && message["args"].is_array() &&
            message.contains("cwd") && message["cwd"].is_string();
  std::vector<std::string> args;
  for (const auto& a : ok ? message["args"] : Json::array()) {
    if (!a.is_string()) ok = false;
    else args.push_back(a.get<std::string>());
  }
  if (!ok) return LaunchAnswer{false, "the launch message is malformed"};
  AppHandle app = backend->app();
  bool posted = app.run_on_main_thread([callback, app, args = std::move(args),
                                        cwd = message["cwd"].get<std::string>()]() mutable {
                      if (callback) callback(app, std::move(args), std::move(cwd));
                    }).ok();
  // The loop has ended: this instance is going away and the launch, trying
  // again, takes its place.
  if (!posted) return std::nullopt;
  return LaunchAnswer{true, {}};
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
  std::string message;
  for (;;) {
    if (flock(lock, LOCK_EX | LOCK_NB) == 0) break;  // we are the first
    if (errno != EWOULDBLOCK) return make_error(errno_text("single instance: lock"));
    if (message.empty()) message = launch_message(backend.core().context().args);
    if (auto answer = hand_over(socket_path, message, deadline)) {
      // Refused or not, the running instance has taken this launch's place.
      if (!answer->accepted)
        std::fprintf(stderr, "single instance: the running instance refused this launch: %s\n",
                     answer->refusal.c_str());
      std::exit(0);
    }
    if (std::chrono::steady_clock::now() > deadline)
      return make_error("single instance: the running instance does not answer");
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  // The lock stays held (fd open) until the process ends.
  unlink(socket_path.c_str());
  int listener = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (listener < 0) return make_error(errno_text("single instance: socket"));
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::memcpy(addr.sun_path, socket_path.data(), socket_path.size());
  mode_t old_mask = umask(077);
  int bound = bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  umask(old_mask);
  if (bound != 0 || listen(listener, 16) != 0) {
    close(listener);
    return make_error(errno_text("single instance: " + socket_path));
  }
  std::thread([listener, backend = &backend, callback = std::move(callback)] {
    serve_launches(listener, -1, [&](std::string body) { return receive_launch(backend, callback, body); });
  }).detach();
  return {};
}

}  // namespace lv::desktop::gtk
