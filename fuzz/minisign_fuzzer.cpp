// Minisign key and signature files and the version binding on arbitrary text.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "base/base64.hpp"
#include "updater/minisign.hpp"
#include "updater/update_signature.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Parsed once per process; the dereference takes the parse to succeed.
  static const auto key = *lv::updater::parse_minisign_key_line("RWQf6LRCGA9i53mlYecO4IzT51TGPpvWucNSCh1CBM0QTaLn73Y7GFO3");
  static const lv::SemVer announced = *lv::parse_semver("1.0.11");
  // The same bytes go to both the public key parser and the signature parser.
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  static_cast<void>(lv::updater::parse_minisign_public_key(text));
  // Only a parsed signature reaches verification, against the fixed key and the four-byte message
  // "test", and the version check against 1.0.11; results are discarded.
  if (auto signature = lv::updater::parse_minisign_signature(text)) {
    static_cast<void>(lv::updater::verify_minisign(key, *signature, lv::as_bytes("test")));
    static_cast<void>(lv::updater::check_version_binding(signature->trusted_comment, announced));
  }
  return 0;
}
