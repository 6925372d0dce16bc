// The conversation between a second launch and the running instance over a
// Unix socket. The launch sends one message and closes its sending side; the
// instance answers one line: "ok", or "refused: " and why. Every wait on
// either side is bounded, and no connection can hold up another.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace lv::desktop::gtk {

struct LaunchLimits {
  std::size_t max_message = std::size_t{1} << 20;  // arguments and working directory
  std::chrono::milliseconds per_connection{5000};  // from connecting to the answer sent
  std::size_t max_connections = 16;                // served at once; later ones wait their turn
};

// What the running instance said to a launch.
struct LaunchAnswer {
  bool accepted = false;
  std::string refusal;  // why, when not accepted
};

// The running instance's handling of one whole message. No answer leaves the
// launch to try again (the instance is ending, say).
using LaunchReceiver = std::function<std::optional<LaunchAnswer>(std::string message)>;

// Serves launches on the listening socket `listener` until `stop_fd` becomes
// readable (-1: for the life of the process). A message over the limit is
// refused without being read further or handed to `receive`.
void serve_launches(int listener, int stop_fd, const LaunchReceiver& receive, const LaunchLimits& limits = {});

// Hands `message` to the instance listening at `socket_path`, waiting no
// later than `deadline`. No value: nobody answered (no listener, or it closed
// or said nothing in time).
std::optional<LaunchAnswer> hand_over(const std::string& socket_path, std::string_view message,
                                      std::chrono::steady_clock::time_point deadline);

}  // namespace lv::desktop::gtk
