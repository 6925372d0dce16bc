#include "desktop/gtk/launch_channel.hpp"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <thread>
#include <vector>

namespace lv::desktop::gtk {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

int listen_at(const std::string& path) {
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::strncpy(addr.sun_path, path.c_str(), sizeof addr.sun_path - 1);
  if (bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || listen(fd, 4) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

// A client that connects and then says nothing (nor waits long to hear).
int idle_client(const std::string& path) {
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  timeval patience{10, 0};
  setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &patience, sizeof patience);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::strncpy(addr.sun_path, path.c_str(), sizeof addr.sun_path - 1);
  EXPECT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  return fd;
}

// A running instance's listener on its own thread, stopped at the end.
class LaunchChannelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/lv-launch.XXXXXX";
    dir_ = mkdtemp(pattern);
    path_ = dir_ + "/instance.sock";
    ASSERT_EQ(pipe(stop_), 0);
  }
  void TearDown() override {
    if (server_.joinable()) {
      EXPECT_EQ(write(stop_[1], "x", 1), 1);
      server_.join();
    }
    for (int fd : {stop_[0], stop_[1], listener_}) close(fd);
    std::filesystem::remove_all(dir_);
  }
  void serve(LaunchLimits limits) {
    listener_ = listen_at(path_);
    ASSERT_GE(listener_, 0);
    server_ = std::thread([this, limits] {
      serve_launches(listener_, stop_[0], [this](std::string message) -> std::optional<LaunchAnswer> {
        std::lock_guard lock(mutex_);
        received_.push_back(message.size());
        return LaunchAnswer{true, {}};
      }, limits);
    });
  }
  std::vector<std::size_t> received() {
    std::lock_guard lock(mutex_);
    return received_;
  }

  std::string dir_, path_;
  int stop_[2] = {-1, -1};
  int listener_ = -1;
  std::thread server_;
  std::mutex mutex_;
  std::vector<std::size_t> received_;
};

TEST_F(LaunchChannelTest, ClientsThatSayNothingNeverHoldUpALaunch) {
  // Served one after another, the silent client would hold up the launch for
  // a minute, longer than the launch waits.
  serve({.per_connection = 60s});
  int silent = idle_client(path_);
  auto answer = hand_over(path_, "launch", Clock::now() + 10s);
  ASSERT_TRUE(answer);
  EXPECT_TRUE(answer->accepted);
  EXPECT_EQ(received(), std::vector<std::size_t>{6});
  close(silent);
}

TEST_F(LaunchChannelTest, ASilentClientIsDroppedAtItsDeadlineAndFreesItsPlace) {
  serve({.per_connection = 300ms, .max_connections = 2});
  int silent[] = {idle_client(path_), idle_client(path_)};
  // Every place is taken: the launch gets in once a silent one's time is up.
  auto answer = hand_over(path_, "launch", Clock::now() + 20s);
  ASSERT_TRUE(answer);
  EXPECT_TRUE(answer->accepted);
  for (int fd : silent) {
    char c;
    EXPECT_EQ(recv(fd, &c, 1, 0), 0);  // closed by the instance, unanswered
    close(fd);
  }
}

TEST_F(LaunchChannelTest, AMessageOverTheLimitIsRefusedWithoutBeingTakenIn) {
  serve({.max_message = 100'000});
  auto at_limit = hand_over(path_, std::string(100'000, 'a'), Clock::now() + 10s);
  ASSERT_TRUE(at_limit);
  EXPECT_TRUE(at_limit->accepted);
  // Far more than the socket buffers hold: the answer comes while it is sent.
  auto over = hand_over(path_, std::string(20'000'000, 'a'), Clock::now() + 10s);
  ASSERT_TRUE(over);
  EXPECT_FALSE(over->accepted);
  EXPECT_EQ(over->refusal, "the arguments are longer than 100000 bytes");
  EXPECT_EQ(received(), std::vector<std::size_t>{100'000});
}

TEST_F(LaunchChannelTest, ALaunchWaitsNoLongerThanItsDeadline) {
  // No listener at all: no answer, at once.
  EXPECT_FALSE(hand_over(path_, "launch", Clock::now() + 10s));
  // A listener that never takes the connection.
  listener_ = listen_at(path_);
  ASSERT_GE(listener_, 0);
  EXPECT_FALSE(hand_over(path_, "launch", Clock::now() + 300ms));
}

}  // namespace
}  // namespace lv::desktop::gtk
