/*
 * Compiles wildcard text into tokens and matches whole labels against them, both on decoded code
 * points, so "?" and "[...]" take one character, not one byte. compile turns each character into a
 * Literal, AnyOne, AnyRun or OneOf token, where a bracket list becomes one token of inclusive
 * ranges, and keeps the source text. matches decodes the label the same strict way and walks
 * tokens and characters together.
 */
#include "config/label_pattern.hpp"

#include <optional>

namespace lv {

namespace {

// Strict UTF-8 decoding; none on malformed input.
std::optional<std::u32string> decode_utf8(std::string_view text) {
  std::u32string out;
  for (std::size_t i = 0; i < text.size();) {
    auto byte = static_cast<unsigned char>(text[i]);
    // The lead byte fixes the length: 0xxxxxxx is 1, 110xxxxx 2, 1110xxxx 3, 11110xxx 4; a stray
    // continuation byte or 0xF8 and above gives 0 and fails.
    std::size_t length = byte < 0x80 ? 1 : (byte >> 5) == 0x6 ? 2 : (byte >> 4) == 0xE ? 3 : (byte >> 3) == 0x1E ? 4 : 0;
    if (length == 0 || i + length > text.size()) return std::nullopt;
    // 0x7F >> length keeps the lead byte's payload bits: 0x1F for 2 bytes, 0x0F for 3, 0x07 for 4.
    char32_t c = length == 1 ? byte : byte & (0x7F >> length);
    for (std::size_t k = 1; k < length; ++k) {
      auto next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xC0) != 0x80) return std::nullopt;
      c = (c << 6) | (next & 0x3F);
    }
    constexpr char32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
    // Rejects overlong forms (C0 80 decodes to 0, below the 0x80 a 2-byte form needs), values past
    // U+10FFFF and UTF-16 surrogates.
    if (c < smallest[length] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return std::nullopt;
    out += c;
    i += length;
  }
  return out;
}

}  // namespace

Result<LabelPattern> LabelPattern::compile(std::string_view text) {
  auto fail = [&](std::string_view why) {
    return make_error("invalid label pattern \"" + std::string(text) + "\": " + std::string(why));
  };
  auto chars = decode_utf8(text);
  if (!chars) return fail("not UTF-8");
  LabelPattern pattern;
  pattern.text_ = text;
  const std::u32string& s = *chars;
  for (std::size_t i = 0; i < s.size(); ++i) {
    Token token{};
    if (s[i] == U'*') {
      token.kind = Token::AnyRun;
    } else if (s[i] == U'?') {
      token.kind = Token::AnyOne;
    } else if (s[i] == U'[') {
      token.kind = Token::OneOf;
      // The list runs to the first "]" after "[", so "]" can never be a list member.
      std::size_t end = s.find(U']', i + 1);
      if (end == std::u32string::npos) return fail("unclosed [");
      if (end == i + 1) return fail("empty []");
      // Negation is refused only when "!" or "^" comes first; elsewhere in the list they are
      // ordinary members.
      if (s[i + 1] == U'!' || s[i + 1] == U'^') return fail("negated lists are not supported");
      for (std::size_t k = i + 1; k < end; ++k) {
        // A "-" makes a range only with a character on each side inside the list: "[a-z]" is one
        // range, while in "[a-]" or "[-a]" the "-" is a plain member.
        if (k + 2 < end && s[k + 1] == U'-') {
          if (s[k] > s[k + 2]) return fail("backwards range");
          token.ranges.emplace_back(s[k], s[k + 2]);
          k += 2;
        } else {
          token.ranges.emplace_back(s[k], s[k]);
        }
      }
      // Setting i to the "]" lets the loop's ++i resume after the list.
      i = end;
    } else {
      token.literal = s[i];
    }
    pattern.tokens_.push_back(std::move(token));
  }
  return pattern;
}

bool LabelPattern::matches(std::string_view label) const {
  auto decoded = decode_utf8(label);
  if (!decoded) return false;
  const std::u32string& s = *decoded;
  // Greedy matching with one backtrack point: the last "*" seen.
  std::size_t p = 0, i = 0;
  std::optional<std::pair<std::size_t, std::size_t>> star;  // token after "*", label position
  auto one = [&](const Token& t, char32_t c) {
    switch (t.kind) {
      case Token::Literal: return t.literal == c;
      case Token::AnyOne: return true;
      case Token::OneOf:
        for (auto [lo, hi] : t.ranges)
          if (c >= lo && c <= hi) return true;
        return false;
      case Token::AnyRun: return false;
    }
    return false;
  };
  while (i < s.size()) {
    // A "*" first matches nothing and saves where to resume; each later failure retries with it
    // covering one more character. For "a*c" on "abc": the star saves (2, 1), "c" fails on "b",
    // the retry from position 2 matches.
    if (p < tokens_.size() && tokens_[p].kind == Token::AnyRun) {
      star = {{++p, i}};
    } else if (p < tokens_.size() && one(tokens_[p], s[i])) {
      ++p;
      ++i;
    } else if (star) {
      p = star->first;
      i = ++star->second;
    } else {
      return false;
    }
  }
  while (p < tokens_.size() && tokens_[p].kind == Token::AnyRun) ++p;
  return p == tokens_.size();
}

}  // namespace lv
