/*
 * Parses and orders semantic versions while keeping every number as its digit text. parse_semver
 * first splits off build metadata after the first "+". It then splits off the pre-release part
 * after the first "-" of what is left, and requires exactly three core numbers without leading
 * zeros. Ordering compares such digit texts by length and then byte by byte, so it never converts
 * them to integers.
 */
#include "base/semver.hpp"

#include <algorithm>

namespace lv {
namespace {

bool is_digits(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool is_identifier_char(char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '-';
}

// "0" passes and "01" fails.
bool is_numeric_without_leading_zero(std::string_view s) { return is_digits(s) && (s.size() == 1 || s[0] != '0'); }

// Empty pieces are kept: "1..2" gives {"1", "", "2"} and "" gives {""}, so callers can reject
// empty identifiers.
std::vector<std::string_view> split_dots(std::string_view s) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  while (true) {
    const auto dot = s.find('.', start);
    parts.push_back(s.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start));
    if (dot == std::string_view::npos) break;
    start = dot + 1;
  }
  return parts;
}

// The flag is true for pre-release identifiers only. Build identifiers such as "001" are allowed.
Result<std::vector<std::string>> parse_identifiers(std::string_view s, bool numeric_needs_no_leading_zero) {
  std::vector<std::string> out;
  for (auto id : split_dots(s)) {
    // An empty part after "+" or "-" yields one empty identifier and fails, so "1.0.0+" and
    // "1.0.0-" are rejected.
    if (id.empty() || !std::all_of(id.begin(), id.end(), is_identifier_char)) {
      return make_error("unexpected character in version identifier");
    }
    // Only all-digit identifiers are checked, so "alpha01" passes while "01" fails.
    if (numeric_needs_no_leading_zero && is_digits(id) && !is_numeric_without_leading_zero(id)) {
      return make_error("invalid leading zero in pre-release identifier");
    }
    out.emplace_back(id);
  }
  return out;
}

// This is correct only for digit texts without leading zeros. A longer text is a larger number,
// and texts of equal length order like their values: "9" vs "10" compares sizes 1 < 2 and gives
// less.
std::strong_ordering compare_numbers(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return a.size() <=> b.size();
  return a.compare(b) <=> 0;
}

std::strong_ordering compare_identifier(std::string_view a, std::string_view b) {
  const bool an = is_digits(a);
  const bool bn = is_digits(b);
  if (an && bn) {
    // Build identifiers may carry leading zeros; compare their values first.
    const auto trim = [](std::string_view s) {
      // A text of only zeros trims to empty, which compare_numbers ranks below any other number.
      const auto nz = s.find_first_not_of('0');
      return nz == std::string_view::npos ? std::string_view{} : s.substr(nz);
    };
    if (auto c = compare_numbers(trim(a), trim(b)); c != 0) return c;
    // Equal values fall back to the raw texts, so "007" vs "7" compares '0' with '7' and ranks
    // "007" first.
    return a.compare(b) <=> 0;
  }
  // A numeric identifier ranks below an alphanumeric one.
  if (an != bn) return an ? std::strong_ordering::less : std::strong_ordering::greater;
  // This is plain byte order, so "Beta" comes before "alpha".
  return a.compare(b) <=> 0;
}

std::strong_ordering compare_identifier_lists(const std::vector<std::string>& a, const std::vector<std::string>& b) {
  const auto n = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) {
    if (auto c = compare_identifier(a[i], b[i]); c != 0) return c;
  }
  // When every shared identifier ties, the longer list ranks higher: "alpha" comes before
  // "alpha.1".
  return a.size() <=> b.size();
}

std::string join(const std::vector<std::string>& ids) {
  std::string out;
  for (const auto& id : ids) {
    if (!out.empty()) out += '.';
    out += id;
  }
  return out;
}

}  // namespace

Result<SemVer> parse_semver(std::string_view text) {
  const auto fail = [] { return make_error("invalid semantic version"); };
  SemVer v;
  std::string_view core = text;
  // Any later "+" stays inside the build text and fails is_identifier_char. A "-" in the build is
  // fine because the build is removed before the dash search.
  if (const auto plus = core.find('+'); plus != std::string_view::npos) {
    auto build = parse_identifiers(core.substr(plus + 1), false);
    if (!build) return fail();
    v.build = std::move(*build);
    core = core.substr(0, plus);
  }
  // Later hyphens stay in the identifiers: "1.0.0-rc-1" gives pre_release {"rc-1"}.
  if (const auto dash = core.find('-'); dash != std::string_view::npos) {
    auto pre = parse_identifiers(core.substr(dash + 1), true);
    if (!pre) return fail();
    v.pre_release = std::move(*pre);
    core = core.substr(0, dash);
  }
  const auto numbers = split_dots(core);
  if (numbers.size() != 3) return fail();
  for (auto n : numbers) {
    if (!is_numeric_without_leading_zero(n)) return fail();
  }
  v.major = numbers[0];
  v.minor = numbers[1];
  v.patch = numbers[2];
  return v;
}

std::strong_ordering compare_precedence(const SemVer& a, const SemVer& b) {
  if (auto c = compare_numbers(a.major, b.major); c != 0) return c;
  if (auto c = compare_numbers(a.minor, b.minor); c != 0) return c;
  if (auto c = compare_numbers(a.patch, b.patch); c != 0) return c;
  // A version without a pre-release part ranks above one with it.
  if (a.pre_release.empty() != b.pre_release.empty()) {
    return a.pre_release.empty() ? std::strong_ordering::greater : std::strong_ordering::less;
  }
  return compare_identifier_lists(a.pre_release, b.pre_release);
}

std::strong_ordering operator<=>(const SemVer& a, const SemVer& b) {
  if (auto c = compare_precedence(a, b); c != 0) return c;
  // Build lists order like pre-release lists, and an empty list sorts first because the size
  // comparison decides.
  return compare_identifier_lists(a.build, b.build);
}

// Equality goes through the total order, so "1.0.0+a" and "1.0.0+b" are unequal even though their
// precedence is equal.
bool operator==(const SemVer& a, const SemVer& b) { return (a <=> b) == 0; }

std::string SemVer::to_string() const {
  // Parsing keeps the texts verbatim, so this rebuilds exactly the string that was parsed.
  std::string out = major + "." + minor + "." + patch;
  if (!pre_release.empty()) out += "-" + join(pre_release);
  if (!build.empty()) out += "+" + join(build);
  return out;
}

}  // namespace lv
