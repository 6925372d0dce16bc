// Zip archives for tests, written by python3's zipfile module.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "minisign_tool.hpp"

namespace lv::test {

struct ZipEntry {
  std::string name;
  std::string content;
  bool deflate = true;
};

inline std::string make_zip(const std::vector<ZipEntry>& entries) {
  char pattern[] = "/tmp/lv-zip-XXXXXX";
  if (::mkdtemp(pattern) == nullptr) throw std::runtime_error("mkdtemp failed");
  const std::filesystem::path dir = pattern;
  nlohmann::json spec = nlohmann::json::array();
  for (const auto& e : entries) {
    std::string hex;
    for (unsigned char c : e.content) {
      static constexpr char kDigits[] = "0123456789abcdef";
      hex += kDigits[c >> 4];
      hex += kDigits[c & 15];
    }
    spec.push_back({{"name", e.name}, {"hex", hex}, {"deflate", e.deflate}});
  }
  write_file(dir / "spec.json", spec.dump());
  write_file(dir / "make.py",
             "import json, sys, zipfile\n"
             "spec = json.load(open(sys.argv[1]))\n"
             "with zipfile.ZipFile(sys.argv[2], 'w') as z:\n"
             "    for e in spec:\n"
             "        info = zipfile.ZipInfo(e['name'])\n"
             "        info.external_attr = 0o600 << 16\n"
             "        info.compress_type = zipfile.ZIP_DEFLATED if e['deflate'] else zipfile.ZIP_STORED\n"
             "        z.writestr(info, bytes.fromhex(e['hex']))\n");
  run_or_throw("python3 " + shell_quote((dir / "make.py").string()) + " " + shell_quote((dir / "spec.json").string()) +
               " " + shell_quote((dir / "out.zip").string()));
  auto zip = read_file(dir / "out.zip");
  std::filesystem::remove_all(dir);
  return zip;
}

}  // namespace lv::test
