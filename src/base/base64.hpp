// Base64 (RFC 4648): the unpadded URL-safe alphabet of section 5 both ways,
// and decoding of the standard alphabet (section 4) used by minisign files.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.hpp"

namespace lv {

using Bytes = std::vector<std::uint8_t>;

std::string base64url_encode(std::span<const std::uint8_t> data);
// Accepts only unpadded base64url text whose unused trailing bits are zero.
Result<Bytes> base64url_decode(std::string_view text);

std::string base64_encode(std::span<const std::uint8_t> data);
// Standard alphabet with "=" padding to a multiple of four characters; unused
// trailing bits must be zero. No white space is skipped.
Result<Bytes> base64_decode(std::string_view text);

inline std::span<const std::uint8_t> as_bytes(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

}  // namespace lv
