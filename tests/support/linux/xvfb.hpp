// A private X server for one test: Xvfb on the first free display number,
// which it reports itself (-displayfd), so tests can run side by side. It
// does not reset when its last client leaves (-noreset): a client connecting
// during a reset is refused, and tests connect and leave in turns.
#pragma once

#include <chrono>
#include <string>

#include "support/linux/child_process.hpp"

namespace lv::test {

class Xvfb {
 public:
  Xvfb() : server_({"Xvfb", "-displayfd", "1", "-nolisten", "tcp", "-noreset", "-screen", "0", "1280x800x24"}) {
    if (auto number = server_.read_line(std::chrono::seconds(20)); number && !number->empty()) {
      display_ = ":" + *number;
    }
  }
  // ":N", or "" when the server did not start.
  const std::string& display() const { return display_; }

 private:
  ChildProcess server_;
  std::string display_;
};

}  // namespace lv::test
