// The update task's host on a fake clock: records what the task did and
// when, with the real updater behind it and a recording hand-over.
#pragma once

#include <asio/co_spawn.hpp>
#include <asio/io_context.hpp>

#include <chrono>
#include <deque>
#include <exception>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "updater/update_cycle.hpp"

namespace lv::test {

using namespace std::chrono_literals;

struct StopLoop {};

inline std::string hours(std::chrono::nanoseconds t) {
  return std::to_string(std::chrono::duration_cast<std::chrono::minutes>(t).count() / 60.0).substr(0, 4) + "h";
}

// Records what the task did and when, on a clock that moves only when the
// dialog is open (by `dialog_takes`) or the task sleeps.
class FakeHost : public updater::UpdateLoopHost {
 public:
  explicit FakeHost(nlohmann::json config) : config_(std::move(config)) {}

  Result<updater::Updater> build_updater() override {
    log.push_back("check@" + hours(now_));
    return updater::Updater::build(config_, {*parse_semver("1.0.10"), "test", [this](const std::filesystem::path&, updater::InstallerKind) {
                                      log.push_back("installer started@" + hours(now_));
                                      return Status{};
                                    }});
  }
  asio::awaitable<Status> run_blocking(std::function<void()> work) override {
    try {
      work();
    } catch (...) {
      co_return make_error("the blocking task ended without a result");
    }
    co_return Status{};
  }
  Result<bool> show_dialog(const updater::UpdateDialog& dialog) override {
    dialogs.push_back(dialog);
    log.push_back("asked@" + hours(now_));
    now_ += dialog_takes;
    if (answers.empty()) throw std::runtime_error("no answer");
    Result<bool> answer = answers.front();
    answers.pop_front();
    return answer;
  }
  asio::awaitable<void> sleep(std::chrono::nanoseconds duration) override {
    log.push_back("sleep " + hours(duration) + "@" + hours(now_));
    now_ += duration;
    if (++sleeps == cycles) throw StopLoop{};
    if (between_cycles) between_cycles();
    co_return;
  }
  void write_error_line(std::string_view line) override { log.push_back(std::string(line)); }

  std::vector<std::string> log;
  std::vector<updater::UpdateDialog> dialogs;
  std::deque<Result<bool>> answers;
  std::chrono::nanoseconds dialog_takes = 0ns;
  int cycles = 2;
  std::function<void()> between_cycles;

 private:
  nlohmann::json config_;
  std::chrono::nanoseconds now_ = 0ns;
  int sleeps = 0;
};

// Runs the task until the host's last cycle has slept; gives its log.
inline std::vector<std::string> run_until_stopped(FakeHost& host) {
  asio::io_context context;
  bool stopped = false;
  asio::co_spawn(context, updater::run_update_loop(host), [&](std::exception_ptr e) {
    try {
      if (e) std::rethrow_exception(e);
    } catch (const StopLoop&) {
      stopped = true;
    }
  });
  context.run();
  if (!stopped) throw std::runtime_error("the update loop ended without being stopped");
  return host.log;
}

}  // namespace lv::test
