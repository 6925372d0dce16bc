/*
 * Implements both ends of the launch conversation over non-blocking Unix stream sockets. The
 * instance side runs one poll loop over a stop descriptor, the listener and each open connection.
 * Each connection moves from reading its message, to answering, to draining, and is closed once it
 * is done or its deadline passes. The launch side connects, sends its message while also reading,
 * and stops at the first newline, which it parses as "ok" or "refused: " plus a reason. Every poll
 * timeout on either side is computed from a steady-clock deadline.
 */
#include "desktop/gtk/launch_channel.hpp"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <list>
#include <thread>
#include <vector>

namespace lv::desktop::gtk {
namespace {

using Clock = std::chrono::steady_clock;

constexpr std::size_t kMaxAnswer = 4096;
constexpr std::string_view kAccepted = "ok";
constexpr std::string_view kRefused = "refused: ";

std::string answer_line(const LaunchAnswer& a) {
  std::string line = a.accepted ? std::string(kAccepted) : std::string(kRefused) + a.refusal;
  // Newlines become spaces so a reason cannot end the line early: a refusal "bad\nargs" goes out
  // as "refused: bad args\n".
  std::replace(line.begin(), line.end(), '\n', ' ');
  return line + "\n";
}

std::optional<LaunchAnswer> parse_answer(std::string_view line) {
  if (line == kAccepted) return LaunchAnswer{true, {}};
  // substr clamps to the line's length, so a short line such as "ref" compares unequal, and any
  // other text yields no answer.
  if (line.substr(0, kRefused.size()) == kRefused)
    return LaunchAnswer{false, std::string(line.substr(kRefused.size()))};
  return std::nullopt;
}

int poll_timeout(Clock::time_point deadline) {
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  // Adding 1 ms keeps poll from waking just before the deadline after truncation to milliseconds.
  // A past deadline gives 0, an immediate poll, and waits are capped at 60 s.
  return static_cast<int>(std::clamp<long long>(left + 1, 0, 60'000));
}

// EINTR counts as would-block, so an interrupted call is retried on the next poll round rather
// than ending the connection.
bool would_block() { return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR; }

// --- The running instance's side ---------------------------------------------

struct Connection {
  // reading gathers the message until the peer shuts its sending side; answering sends the answer
  // line; draining discards input until the peer closes or the deadline passes.
  enum class Phase { reading, answering, draining };
  int fd = -1;
  Clock::time_point deadline;
  Phase phase = Phase::reading;
  std::string message;
  std::string answer;  // what is left to send
};

bool same_user(int fd) {
  ucred peer{};
  socklen_t len = sizeof peer;
  return getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &len) == 0 && peer.uid == getuid();
}

void start_answer(Connection& c, const std::optional<LaunchAnswer>& answer) {
  if (!answer) {  // nothing to say: the launch tries again
    c.phase = Connection::Phase::draining;
    // A deadline of now makes the main loop close the connection on its next pass without writing
    // anything, so hand_over sees a close with no answer.
    c.deadline = Clock::now();
    return;
  }
  c.answer = answer_line(*answer);
  c.phase = Connection::Phase::answering;
}

// One readiness event of a connection; false when it is done with.
bool serve_one(Connection& c, short revents, const LaunchReceiver& receive, const LaunchLimits& limits) {
  if (c.phase == Connection::Phase::answering) {
    ssize_t n = send(c.fd, c.answer.data(), c.answer.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    // Only would-block keeps the connection; any other send error drops it.
    if (n < 0) return would_block();
    c.answer.erase(0, static_cast<std::size_t>(n));
    if (!c.answer.empty()) return true;
    // Answered: what the launch may still be sending is read and dropped,
    // so closing does not cut the answer off.
    shutdown(c.fd, SHUT_WR);
    c.phase = Connection::Phase::draining;
    return true;
  }
  // Outside the answering phase, only readability or a hangup or error moves a connection forward.
  if (!(revents & (POLLIN | POLLHUP | POLLERR))) return true;
  char buf[65536];
  ssize_t n = recv(c.fd, buf, sizeof buf, MSG_DONTWAIT);
  if (n < 0) return would_block();
  // While draining, data keeps the connection open, and end of stream (0) finishes it.
  if (c.phase == Connection::Phase::draining) return n > 0;
  if (n == 0) {
    // End of stream means the launch shut its sending side, so the message is whole.
    start_answer(c, receive(std::move(c.message)));
    return true;
  }
  c.message.append(buf, static_cast<std::size_t>(n));
  // Once over the limit, the buffer is freed and a refusal is queued. The answering phase then
  // polls only for writability, so no more of the message is read.
  if (c.message.size() > limits.max_message) {
    c.message.clear();
    c.message.shrink_to_fit();
    start_answer(c, LaunchAnswer{false, "the arguments are longer than " + std::to_string(limits.max_message) +
                                            " bytes"});
  }
  return true;
}

// --- The second launch's side -------------------------------------------------

int connect_to(const std::string& socket_path, Clock::time_point deadline) {
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  // The path needs room for a terminating NUL, which the zeroed address supplies.
  if (socket_path.size() >= sizeof addr.sun_path) return -1;
  std::memcpy(addr.sun_path, socket_path.data(), socket_path.size());
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) return -1;
  // Non-blocking: a listener whose backlog is full makes us try again, not wait.
  if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0) return fd;
  // A pending connect waits for writability until the deadline, and SO_ERROR then reports whether
  // it succeeded. Any other error returns -1 so the caller can try again.
  if (errno == EINPROGRESS) {
    pollfd p{fd, POLLOUT, 0};
    int err = 0;
    socklen_t len = sizeof err;
    if (poll(&p, 1, poll_timeout(deadline)) == 1 && getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len) == 0 && err == 0)
      return fd;
  }
  close(fd);
  return -1;
}

}  // namespace

void serve_launches(int listener, int stop_fd, const LaunchReceiver& receive, const LaunchLimits& limits) {
  // A non-blocking listener keeps accept4 from stalling the whole loop when the queued connection
  // has already gone.
  fcntl(listener, F_SETFL, fcntl(listener, F_GETFL) | O_NONBLOCK);
  std::list<Connection> connections;
  std::vector<pollfd> fds;
  for (;;) {
    auto now = Clock::now();
    // Expired connections are closed first. These include ones that start_answer marked for
    // closing with a deadline of now.
    for (auto it = connections.begin(); it != connections.end();) {
      if (it->deadline > now) {
        ++it;
        continue;
      }
      close(it->fd);
      it = connections.erase(it);
    }
    fds.clear();
    fds.push_back({stop_fd, POLLIN, 0});
    // At the limit, later launches wait in the backlog (or try again) until a
    // connection is done or its time is up.
    fds.push_back({connections.size() < limits.max_connections ? listener : -1, POLLIN, 0});
    auto next_deadline = now + std::chrono::minutes(1);
    for (const auto& c : connections) {
      short events = c.phase == Connection::Phase::answering ? POLLOUT : POLLIN;
      fds.push_back({c.fd, events, 0});
      next_deadline = std::min(next_deadline, c.deadline);
    }
    int ready = poll(fds.data(), fds.size(), poll_timeout(next_deadline));
    if (ready < 0 && errno != EINTR) return;
    if (ready <= 0) continue;
    // Any event on stop_fd ends serving. With stop_fd -1, its revents stay 0.
    if (fds[0].revents) return;
    // Entries from index 2 follow the connection list in order, as built this pass. New
    // connections are appended only after this loop, so the indices stay aligned.
    std::size_t i = 2;
    for (auto it = connections.begin(); it != connections.end(); ++i) {
      if (fds[i].revents && !serve_one(*it, fds[i].revents, receive, limits)) {
        close(it->fd);
        it = connections.erase(it);
      } else {
        ++it;
      }
    }
    if (fds[1].revents & POLLIN) {
      int fd = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
      // Out of descriptors or memory: the connection stays queued; pause
      // rather than spin on it.
      if (fd < 0 && !would_block() && errno != ECONNABORTED)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
      // Only this user's own launches may hand us arguments.
      if (fd >= 0 && !same_user(fd)) {
        close(fd);
      } else if (fd >= 0) {
        Connection& c = connections.emplace_back();
        c.fd = fd;
        // Each connection's time counts from its accept.
        c.deadline = Clock::now() + limits.per_connection;
      }
    }
  }
}

// Sending and reading at the same time lets an early answer be seen without sending everything,
// for example a refusal over the size limit.
std::optional<LaunchAnswer> hand_over(const std::string& socket_path, std::string_view message,
                                      Clock::time_point deadline) {
  int fd = connect_to(socket_path, deadline);
  if (fd < 0) return std::nullopt;
  std::string answer;
  bool sending = true;
  std::optional<LaunchAnswer> result;
  while (Clock::now() < deadline) {
    pollfd p{fd, static_cast<short>(POLLIN | (sending ? POLLOUT : 0)), 0};
    int ready = poll(&p, 1, poll_timeout(deadline));
    if (ready < 0 && errno != EINTR) break;
    if (ready <= 0) continue;
    if (p.revents & (POLLIN | POLLHUP | POLLERR)) {
      char buf[kMaxAnswer];
      ssize_t n = recv(fd, buf, sizeof buf, MSG_DONTWAIT);
      if (n < 0 && would_block()) continue;
      // A close or error before a newline leaves result empty.
      if (n <= 0) break;  // closed without a whole answer
      answer.append(buf, static_cast<std::size_t>(n));
      // An answer before the whole message went: the rest is not wanted.
      sending = false;
      if (auto end = answer.find('\n'); end != std::string::npos) {
        result = parse_answer(std::string_view(answer).substr(0, end));
        break;
      }
      // A reply that passes kMaxAnswer bytes with no newline is abandoned and gives no answer.
      if (answer.size() > kMaxAnswer) break;
    } else if (sending && (p.revents & POLLOUT)) {
      ssize_t n = send(fd, message.data(), message.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
      if (n < 0 && would_block()) continue;
      if (n < 0) {
        sending = false;  // the instance stopped reading: its answer may still be there
        continue;
      }
      message.remove_prefix(static_cast<std::size_t>(n));
      if (message.empty()) {
        // Shutting the writing side is what makes the instance's recv return 0, which marks the
        // message as whole.
        shutdown(fd, SHUT_WR);
        sending = false;
      }
    }
  }
  close(fd);
  return result;
}

}  // namespace lv::desktop::gtk
