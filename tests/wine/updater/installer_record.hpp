// What the stand-in installer wrote beside itself ("received.txt"), once it is
// there. The installer renames its file into place, and under load the file
// was seen there but not yet open to a reader (the rename's own handle, which
// has delete access, is the likely holder: the C runtime's open does not share
// deletion). So the open is tried again too, for up to 10 s; "" when it never
// opens.
#pragma once

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

namespace lv::test {

inline std::string installer_record(const std::filesystem::path& file) {
  for (int i = 0; i < 1000; ++i) {
    if (std::ifstream in(file); in) {  // text mode: the installer wrote CRLF line ends
      std::ostringstream s;
      s << in.rdbuf();
      return s.str();
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return {};
}

}  // namespace lv::test
