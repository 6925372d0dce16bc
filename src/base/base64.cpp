/*
 * Encodes and decodes base64 with the standard and URL-safe alphabets. Encoding packs three bytes
 * into four six-bit symbols; decoding maps symbols back through a 256-entry table in which -1
 * marks characters outside the alphabet. The URL form is unpadded both ways; standard decoding
 * strips trailing "=" and then shares the unpadded decoder.
 */
#include "base/base64.hpp"

#include <array>

namespace lv {
namespace {

constexpr std::string_view kStandard =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr std::string_view kUrl =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

std::string encode(std::span<const std::uint8_t> data, std::string_view alphabet, bool pad) {
  std::string out;
  // Four symbols for each started group of three bytes: the padded size, which unpadded output
  // never exceeds.
  out.reserve((data.size() + 2) / 3 * 4);
  std::size_t i = 0;
  for (; i + 3 <= data.size(); i += 3) {
    const std::uint32_t n = (std::uint32_t{data[i]} << 16) | (std::uint32_t{data[i + 1]} << 8) | data[i + 2];
    out += alphabet[(n >> 18) & 63];
    out += alphabet[(n >> 12) & 63];
    out += alphabet[(n >> 6) & 63];
    out += alphabet[n & 63];
  }
  const std::size_t rest = data.size() - i;
  if (rest > 0) {
    // A tail of one or two bytes. For example, the single byte 0xFF gives n = 0xFF0000, emitting
    // symbols 63 and 48, which is "/w==" when padded.
    std::uint32_t n = std::uint32_t{data[i]} << 16;
    if (rest == 2) n |= std::uint32_t{data[i + 1]} << 8;
    out += alphabet[(n >> 18) & 63];
    out += alphabet[(n >> 12) & 63];
    if (rest == 2) out += alphabet[(n >> 6) & 63];
    if (pad) out.append(3 - rest, '=');
  }
  return out;
}

std::array<int, 256> reverse_table(std::string_view alphabet) {
  std::array<int, 256> table{};
  table.fill(-1);
  for (std::size_t i = 0; i < alphabet.size(); ++i) table[static_cast<unsigned char>(alphabet[i])] = static_cast<int>(i);
  return table;
}

// Decodes symbols without padding; `text.size() % 4` must not be 1. Four
// symbols at a time straight into the result: page payloads of megabytes
// come this way.
Result<Bytes> decode_symbols(std::string_view text, const std::array<int, 256>& table) {
  if (text.size() % 4 == 1) return make_error("invalid base64 length");
  const std::size_t groups = text.size() / 4, rest = text.size() % 4;
  // Three bytes per group, plus rest - 1 for a tail of 2 or 3 symbols; for example, 6 symbols give
  // 3 + 1 = 4 bytes.
  Bytes out(groups * 3 + (rest > 0 ? rest - 1 : 0));
  const auto* in = reinterpret_cast<const unsigned char*>(text.data());
  std::uint8_t* o = out.data();
  for (std::size_t g = 0; g < groups; ++g, in += 4, o += 3) {
    const int a = table[in[0]], b = table[in[1]], c = table[in[2]], d = table[in[3]];
    // The OR is negative exactly when some value is -1, so one test catches any bad symbol.
    if ((a | b | c | d) < 0) return make_error("invalid base64 character");
    const auto n = static_cast<std::uint32_t>((a << 18) | (b << 12) | (c << 6) | d);
    o[0] = static_cast<std::uint8_t>(n >> 16);
    o[1] = static_cast<std::uint8_t>(n >> 8);
    o[2] = static_cast<std::uint8_t>(n);
  }
  if (rest > 0) {
    std::uint32_t n = 0;
    for (std::size_t k = 0; k < rest; ++k) {
      const int v = table[in[k]];
      if (v < 0) return make_error("invalid base64 character");
      n = (n << 6) | static_cast<std::uint32_t>(v);
    }
    // Two symbols carry one byte and four unused bits, three carry two and two.
    const unsigned unused = rest == 2 ? 4 : 2;
    // Non-zero leftover bits are refused, so each byte string has one accepted encoding: "/x"
    // fails where "/w" decodes to 0xFF.
    if ((n & ((1u << unused) - 1)) != 0) return make_error("invalid base64 trailing bits");
    n >>= unused;
    if (rest == 2) {
      o[0] = static_cast<std::uint8_t>(n);
    } else {
      o[0] = static_cast<std::uint8_t>(n >> 8);
      o[1] = static_cast<std::uint8_t>(n);
    }
  }
  return out;
}

}  // namespace

std::string base64url_encode(std::span<const std::uint8_t> data) { return encode(data, kUrl, false); }

Result<Bytes> base64url_decode(std::string_view text) {
  static const auto table = reverse_table(kUrl);
  return decode_symbols(text, table);
}

std::string base64_encode(std::span<const std::uint8_t> data) { return encode(data, kStandard, true); }

Result<Bytes> base64_decode(std::string_view text) {
  static const auto table = reverse_table(kStandard);
  if (text.size() % 4 != 0) return make_error("invalid base64 length");
  std::size_t padding = 0;
  while (padding < 2 && padding < text.size() && text[text.size() - 1 - padding] == '=') ++padding;
  return decode_symbols(text.substr(0, text.size() - padding), table);
}

}  // namespace lv
