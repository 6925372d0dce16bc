// A private D-Bus message bus for one test, open to everyone on it: any
// connection may own any name and send anything. Stands in for the system
// bus or the session bus (the test points DBUS_SYSTEM_BUS_ADDRESS or
// DBUS_SESSION_BUS_ADDRESS at it).
#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <string>

#include "support/linux/child_process.hpp"

namespace lv::test {

class PrivateBus {
 public:
  PrivateBus() : config_(write_config()), daemon_({"dbus-daemon", "--nofork", "--print-address=1",
                                                   "--config-file=" + config_}) {
    if (auto address = daemon_.read_line(std::chrono::seconds(20))) address_ = *address;
  }
  ~PrivateBus() { unlink(config_.c_str()); }
  PrivateBus(const PrivateBus&) = delete;
  PrivateBus& operator=(const PrivateBus&) = delete;

  // The bus address, or "" when the daemon did not start.
  const std::string& address() const { return address_; }

 private:
  static std::string write_config() {
    char path[] = "/tmp/lv-bus-XXXXXX";
    const int fd = mkstemp(path);
    close(fd);
    std::ofstream(path) << R"(<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:tmpdir=/tmp</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
)";
    return path;
  }

  std::string config_;
  ChildProcess daemon_;
  std::string address_;
};

}  // namespace lv::test
