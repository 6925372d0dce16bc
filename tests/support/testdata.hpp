// Reads the shared conformance data that tests are checked against.
#pragma once

#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>

#include <nlohmann/json.hpp>

namespace lv::test {

// LV_TESTDATA_DIR must name the data folder; the relative path is joined to it with a forward
// slash.
inline std::string testdata_path(const std::string& relative) { return std::string(LV_TESTDATA_DIR) + "/" + relative; }

inline std::string read_testdata_text(const std::string& relative) {
  // Binary mode returns the file's bytes without line-end translation.
  std::ifstream in(testdata_path(relative), std::ios::binary);
  // A missing file throws, so a test fails loudly instead of comparing against empty text.
  if (!in) throw std::runtime_error("missing test data: " + relative);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

inline nlohmann::json read_testdata_json(const std::string& relative) {
  // Malformed JSON makes `parse` throw.
  return nlohmann::json::parse(read_testdata_text(relative));
}

}  // namespace lv::test
