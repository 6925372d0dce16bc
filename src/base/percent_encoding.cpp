/*
 * Builds a 256-entry table at compile time in which bit n of entry b says that byte b belongs to
 * EncodeSet n. The encoder and in_encode_set each answer with one lookup and a mask. The decoding
 * side works byte by byte. is_valid_utf8 and utf8_repair share utf8_sequence, which checks one
 * UTF-8 sequence and reports how much of a bad one to replace.
 */
#include "base/percent_encoding.hpp"

#include <array>

namespace lv {
namespace {

// One bit per encode set for each byte. Each set is written out in full:
// they mostly nest, but "'" and "`" break the chain. Every set holds the C0
// controls, DEL and every byte above it.
constexpr std::array<std::uint8_t, 256> make_table() {
  std::array<std::uint8_t, 256> t{};
  auto add = [&t](EncodeSet set, std::string_view chars) {
    // The bit position is the enumerator's value, so c0_control uses bit 0 and form_urlencoded
    // uses bit 7.
    for (char ch : chars) t[static_cast<unsigned char>(ch)] |= static_cast<std::uint8_t>(1u << static_cast<unsigned>(set));
  };
  constexpr std::string_view query = " \"#<>";
  constexpr std::string_view path = "?^`{}";
  constexpr std::string_view userinfo = "/:;=@[\\]|";
  constexpr std::string_view component = "$%&+,";
  // 0xFF sets all eight bits, putting these bytes in every set. c0_control is never passed to add,
  // so it holds exactly these bytes and nothing else.
  for (std::size_t c = 0; c < 0x20; ++c) t[c] = 0xFF;
  for (std::size_t c = 0x7F; c < 0x100; ++c) t[c] = 0xFF;
  add(EncodeSet::fragment, " \"<>`");
  add(EncodeSet::query, query);
  add(EncodeSet::special_query, query);
  add(EncodeSet::special_query, "'");
  // These four sets get the query and path characters here. The two loops below add more to the
  // later sets, so path is inside userinfo, userinfo inside component, and component inside
  // form_urlencoded.
  for (EncodeSet s : {EncodeSet::path, EncodeSet::userinfo, EncodeSet::component, EncodeSet::form_urlencoded}) {
    add(s, query);
    add(s, path);
  }
  for (EncodeSet s : {EncodeSet::userinfo, EncodeSet::component, EncodeSet::form_urlencoded}) add(s, userinfo);
  for (EncodeSet s : {EncodeSet::component, EncodeSet::form_urlencoded}) add(s, component);
  add(EncodeSet::form_urlencoded, "!'()~");
  return t;
}
// form_urlencoded is the last enumerator, so this check keeps every set's bit inside one byte.
static_assert(static_cast<unsigned>(EncodeSet::form_urlencoded) < 8, "one bit per set in a byte");

constexpr std::array<std::uint8_t, 256> kTable = make_table();
constexpr char kHex[] = "0123456789ABCDEF";

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

// The byte is shifted right by the set's index and masked to its lowest bit.
bool in_encode_set(unsigned char byte, EncodeSet set) { return (kTable[byte] >> static_cast<unsigned>(set)) & 1u; }

// Runs of bytes that stay as they are are appended whole; most text is one run.
void percent_encode_append(std::string& out, std::string_view text, EncodeSet set, bool space_as_plus) {
  const auto bit = static_cast<std::uint8_t>(1u << static_cast<unsigned>(set));
  auto encoded = [&](std::size_t i) { return kTable[static_cast<unsigned char>(text[i])] & bit; };
  // run is the start of the bytes that stay unchanged and have not yet been appended.
  std::size_t run = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Four bytes at once while none needs encoding.
    while (i + 4 <= text.size() && !(encoded(i) | encoded(i + 1) | encoded(i + 2) | encoded(i + 3))) i += 4;
    if (i == text.size()) break;
    // A byte that stays unchanged is left in the pending run.
    if (!encoded(i)) continue;
    auto b = static_cast<unsigned char>(text[i]);
    // The pending run is flushed before the escape, and the next run begins after the encoded
    // byte.
    out.append(text.data() + run, i - run);
    run = i + 1;
    // Only bytes of the set reach this point. Space is not in c0_control, so with that set a space
    // is copied as it is, even when space_as_plus is true.
    if (space_as_plus && b == ' ') {
      out += '+';
    } else {
      // For example, byte 0xE9 becomes "%E9" and a space becomes "%20".
      const char escape[3] = {'%', kHex[b >> 4], kHex[b & 0xF]};
      out.append(escape, 3);
    }
  }
  // The final run is flushed here. When no byte needs encoding, the whole text goes out in this
  // one append.
  out.append(text.data() + run, text.size() - run);
}

std::string percent_encode(std::string_view text, EncodeSet set) {
  std::string out;
  out.reserve(text.size());
  percent_encode_append(out, text, set);
  return out;
}

std::string percent_decode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // At least two bytes must follow the "%". "%41" at the end decodes, while a trailing "%4" is
    // kept as it is.
    if (text[i] == '%' && i + 2 < text.size()) {
      int hi = hex_value(text[i + 1]);
      int lo = hex_value(text[i + 2]);
      if (hi >= 0 && lo >= 0) {
        // Lower-case digits work too, so "%2f" becomes "/". The decoded byte is not read again, so
        // "%2541" gives "%41".
        out += static_cast<char>(hi * 16 + lo);
        i += 2;
        continue;
      }
    }
    out += text[i];
  }
  return out;
}

namespace {

// Length of the well-formed UTF-8 sequence at `i`, or 0 when it is malformed;
// `bad` is then the number of bytes that one U+FFFD replaces (the maximal
// subpart rule).
std::size_t utf8_sequence(std::string_view s, std::size_t i, std::size_t& bad) {
  auto b = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
  unsigned char c = b(i);
  bad = 1;
  if (c < 0x80) return 1;
  std::size_t need;
  unsigned char lo = 0x80, hi = 0xBF;
  // C0 and C1 would start overlong forms. Stray continuation bytes and F5 to FF fall to the else
  // branch with bad = 1.
  if (c >= 0xC2 && c <= 0xDF) {
    need = 1;
  } else if (c >= 0xE0 && c <= 0xEF) {
    need = 2;
    // Raising the floor after E0 rejects overlong three-byte forms. Lowering the ceiling after ED
    // rejects the surrogates D800 to DFFF.
    if (c == 0xE0) lo = 0xA0;
    if (c == 0xED) hi = 0x9F;
  } else if (c >= 0xF0 && c <= 0xF4) {
    need = 3;
    // The floor after F0 rejects overlong four-byte forms. The ceiling after F4 keeps code points
    // at or below U+10FFFF.
    if (c == 0xF0) lo = 0x90;
    if (c == 0xF4) hi = 0x8F;
  } else {
    return 0;
  }
  for (std::size_t k = 1; k <= need; ++k) {
    // A sequence cut off by the end of the text is malformed. bad still counts the valid prefix,
    // so a final "\xE2\x82" becomes one U+FFFD.
    if (i + k >= s.size()) return 0;
    unsigned char t = b(i + k);
    unsigned char l = k == 1 ? lo : 0x80;
    unsigned char h = k == 1 ? hi : 0xBF;
    if (t < l || t > h) return 0;
    // bad grows only past accepted continuation bytes. For E2 82 41, bad is 2, and the 41 is read
    // again as its own character.
    bad = k + 1;
  }
  return need + 1;
}

}  // namespace

bool is_valid_utf8(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    // ASCII bytes skip the sequence check.
    if (static_cast<unsigned char>(text[i]) < 0x80) {
      ++i;
      continue;
    }
    std::size_t bad;
    std::size_t n = utf8_sequence(text, i, bad);
    if (n == 0) return false;
    i += n;
  }
  return true;
}

std::string utf8_repair(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    std::size_t bad;
    std::size_t n = utf8_sequence(text, i, bad);
    if (n == 0) {
      out += "\xEF\xBF\xBD";
      // The loop skips only the maximal subpart that was judged bad, and the rest is decoded
      // afresh.
      i += bad;
    } else {
      out.append(text.substr(i, n));
      i += n;
    }
  }
  return out;
}

}  // namespace lv
