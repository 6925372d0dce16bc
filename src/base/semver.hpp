// Semantic versions (SemVer 2.0.0). Numbers are kept as digit texts, so a
// version whose parts do not fit in 64 bits still parses and orders right.
#pragma once

#include <compare>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.hpp"

namespace lv {

struct SemVer {
  std::string major;
  std::string minor;
  std::string patch;
  std::vector<std::string> pre_release;  // dot-separated identifiers
  std::vector<std::string> build;        // dot-separated identifiers

  std::string to_string() const;
};

// A text that is not exactly a SemVer 2.0.0 version is an error.
Result<SemVer> parse_semver(std::string_view text);

// Precedence as SemVer section 11 defines it: build metadata is ignored.
std::strong_ordering compare_precedence(const SemVer& a, const SemVer& b);

// Total order: precedence first, then build metadata as a final tie-break
// (none before some; identifiers compared like pre-release identifiers).
std::strong_ordering operator<=>(const SemVer& a, const SemVer& b);
bool operator==(const SemVer& a, const SemVer& b);

}  // namespace lv
