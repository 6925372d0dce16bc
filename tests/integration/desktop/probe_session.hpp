// One run of the shell probe on a private X server, with its own HOME and
// XDG_RUNTIME_DIR.
#pragma once

#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "support/linux/child_process.hpp"
#include "support/linux/xvfb.hpp"

namespace lv::test {

// A private home and runtime folder, removed at the end.
class Sandbox {
 public:
  Sandbox() {
    char pattern[] = "/tmp/lv-shell-test.XXXXXX";
    root_ = mkdtemp(pattern);
    std::filesystem::create_directories(home());
    std::filesystem::create_directories(runtime());
    chmod(runtime().c_str(), 0700);
  }
  ~Sandbox() {
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
  }
  std::string home() const { return root_ + "/home"; }
  std::string runtime() const { return root_ + "/run"; }

 private:
  std::string root_;
};

class Probe {
 public:
  Probe(const std::string& display, const Sandbox& sandbox, std::vector<std::string> args,
        ChildProcess::Environment extra = {}) {
    std::vector<std::string> argv{LV_SHELL_PROBE};
    argv.insert(argv.end(), args.begin(), args.end());
    ChildProcess::Environment env{{"DISPLAY", display},           {"HOME", sandbox.home()},
                                  {"XDG_RUNTIME_DIR", sandbox.runtime()}, {"XDG_CONFIG_HOME", "\x7f"},
                                  {"GDK_BACKEND", "x11"},         {"NO_AT_BRIDGE", "1"}};
    env.insert(env.end(), extra.begin(), extra.end());
    process_ = std::make_unique<ChildProcess>(argv, env);
  }

  // The first line not taken yet that starts with `prefix`, whether it came
  // before lines taken by other calls or comes later: events of independent
  // sources (the loads of two windows) arrive in any order. Every line read
  // is kept in seen().
  std::optional<std::string> expect(const std::string& prefix,
                                    std::chrono::milliseconds timeout = std::chrono::seconds(30)) {
    const auto take = [&](const std::string& line) { return line.substr(prefix.size()); };
    for (auto it = pending_.begin(); it != pending_.end(); ++it) {
      if (it->rfind(prefix, 0) == 0) {
        std::string line = take(*it);
        pending_.erase(it);
        return line;
      }
    }
    auto end = std::chrono::steady_clock::now() + timeout;
    for (;;) {
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
      if (left.count() <= 0) return std::nullopt;
      auto line = process_->read_line(left);
      if (!line) return std::nullopt;
      seen_.push_back(*line);
      if (line->rfind(prefix, 0) == 0) return take(*line);
      pending_.push_back(*line);
    }
  }
  const std::vector<std::string>& seen() const { return seen_; }
  bool send(const std::string& line) { return process_->write_line(line); }
  std::optional<int> wait(std::chrono::milliseconds timeout = std::chrono::seconds(30)) {
    return process_->wait(timeout);
  }
  ChildProcess& process() { return *process_; }

 private:
  std::unique_ptr<ChildProcess> process_;
  std::vector<std::string> seen_;
  std::deque<std::string> pending_;  // read, not taken by expect()
};

}  // namespace lv::test
