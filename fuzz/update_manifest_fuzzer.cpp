// The update manifest reader and the offer rule on arbitrary server answers.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "updater/manifest.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const lv::SemVer current = *lv::parse_semver("1.0.10");
  const std::string_view body(reinterpret_cast<const char*>(data), size);
  if (auto manifest = lv::updater::parse_release_manifest(body)) {
    static_cast<void>(lv::updater::decide_offer(*manifest, current));
  }
  return 0;
}
