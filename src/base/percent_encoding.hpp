// Percent-encoding as URLs use it: the encode sets and the decoder.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace lv {

// The sets of bytes that get percent-encoded in each part of a URL. Every set
// includes the C0 controls and every byte above 0x7E, so non-ASCII text is
// always written as the percent-encoded bytes of its UTF-8 form.
enum class EncodeSet : std::uint8_t {
  c0_control,
  fragment,
  query,
  special_query,
  path,
  userinfo,
  component,
  form_urlencoded,
};

bool in_encode_set(unsigned char byte, EncodeSet set);

// Appends `text` to `out`, writing each byte of `set` as "%" and two upper-case
// hexadecimal digits. With `space_as_plus` a space becomes "+" instead.
void percent_encode_append(std::string& out, std::string_view text, EncodeSet set, bool space_as_plus = false);
std::string percent_encode(std::string_view text, EncodeSet set);

// Turns every "%" followed by two hexadecimal digits into its byte; any other
// "%" stays as it is. The result may be malformed UTF-8.
std::string percent_decode(std::string_view text);

// Replaces every malformed UTF-8 sequence with U+FFFD, as a UTF-8 decoder with
// replacement does. Returns the text unchanged when it is well formed.
std::string utf8_repair(std::string_view text);
bool is_valid_utf8(std::string_view text);

}  // namespace lv
