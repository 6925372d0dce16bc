/*
 * Parses and writes form-encoded name/value lists. Decoding runs on each name and value after
 * splitting, so an escaped "&" or "=" stays in the text.
 */
#include "base/form_urlencoded.hpp"

#include "base/percent_encoding.hpp"

namespace lv {
namespace {

std::string decode_form_text(std::string_view text) {
  // "+" becomes a space before percent decoding, so "%2B" still decodes to a literal "+".
  std::string plus_free(text);
  for (char& c : plus_free) {
    if (c == '+') c = ' ';
  }
  std::string decoded = percent_decode(plus_free);
  // Decoded bytes need not be UTF-8; only invalid text goes through utf8_repair.
  return is_valid_utf8(decoded) ? decoded : utf8_repair(decoded);
}

}  // namespace

std::vector<FormPair> parse_form_urlencoded(std::string_view input) {
  std::vector<FormPair> pairs;
  while (!input.empty()) {
    std::size_t amp = input.find('&');
    std::string_view piece = input.substr(0, amp);
    input = amp == std::string_view::npos ? std::string_view() : input.substr(amp + 1);
    // Empty pieces from "&&" or a trailing "&" are dropped: "a&&b=" gives the pairs (a, "") and
    // (b, "").
    if (piece.empty()) continue;
    std::size_t eq = piece.find('=');
    std::string_view name = piece.substr(0, eq);
    std::string_view value = eq == std::string_view::npos ? std::string_view() : piece.substr(eq + 1);
    pairs.push_back({decode_form_text(name), decode_form_text(value)});
  }
  return pairs;
}

std::string serialize_form_urlencoded(std::span<const FormPair> pairs) {
  std::string out;
  for (const FormPair& pair : pairs) {
    if (!out.empty()) out += '&';
    percent_encode_append(out, pair.name, EncodeSet::form_urlencoded, true);
    out += '=';
    percent_encode_append(out, pair.value, EncodeSet::form_urlencoded, true);
  }
  return out;
}

}  // namespace lv
