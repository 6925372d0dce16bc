// Zip extraction of arbitrary archives: nothing may land outside the target
// folder, and damaged archives must fail cleanly.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "updater/zip_extract.hpp"

namespace {

const std::filesystem::path& root() {
  static const std::filesystem::path dir = [] {
    char pattern[] = "/tmp/lv-zip-fuzz-XXXXXX";
    if (::mkdtemp(pattern) == nullptr) std::abort();
    return std::filesystem::path(pattern);
  }();
  return dir;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto target = root() / "target";
  std::filesystem::remove_all(root());
  std::filesystem::create_directories(target);
  static_cast<void>(lv::updater::extract_installer_from_zip({data, size}, target));
  // Everything extracted stays inside the target folder.
  for (const auto& entry : std::filesystem::directory_iterator(root())) {
    if (entry.path() != target) std::abort();
  }
  return 0;
}
