// Arguments of page commands, read from a call's payload by a table of
// (key, kind) per command. The first argument that fails gives the argument
// error text the page receives; the command does not run then.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "base/result.hpp"

namespace lv::commands {

enum class ArgKind {
  text,           // a JSON string
  optional_text,  // a JSON string; null or a missing key mean none
  boolean,        // true or false
  u64,            // a number without fraction or exponent that fits 64 unsigned bits
};

struct ArgSpec {
  std::string_view key;
  ArgKind kind;
};

using ArgValue = std::variant<std::string, std::optional<std::string>, bool, std::uint64_t>;
using Args = std::vector<ArgValue>;

// What a call carries as arguments: a JSON value, or a raw byte body (which
// has no keys to read). The reader moves the texts it takes out of the value:
// a long text reaches the command without a copy.
struct PayloadView {
  nlohmann::json* json = nullptr;  // null when the call carried raw bytes
};

// "invalid args `K` for command `C`: " + reason
std::string argument_error_text(std::string_view command, std::string_view key, std::string_view reason);

// Reads `specs` left to right; the values come back in the same order.
Result<Args> read_page_args(std::string_view command, std::span<const ArgSpec> specs, PayloadView payload);

}  // namespace lv::commands
