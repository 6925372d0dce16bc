/*
 * Turns a call's JSON payload into the typed values a command's spec table asks for.
 * read_page_args walks the specs in order and looks each key up in the payload object. It hands
 * each value to read_value, which checks its kind and moves strings out. describe and mismatch
 * build the type part of an error, which argument_error_text wraps with the command and key, and
 * the first failing spec ends the read.
 */
#include "commands/page_args.hpp"

#include <utility>

#include <nlohmann/json.hpp>

namespace lv::commands {
namespace {

using nlohmann::json;

// How a value that has the wrong kind is described. Strings are not echoed:
// a page may have put a secret under the wrong key.
std::string describe(const json& value) {
  switch (value.type()) {
    case json::value_t::null: return "null";
    case json::value_t::boolean: return std::string("boolean `") + (value.get<bool>() ? "true" : "false") + "`";
    case json::value_t::number_integer:
    case json::value_t::number_unsigned: return "integer `" + value.dump() + "`";
    case json::value_t::number_float: return "floating point `" + value.dump() + "`";
    case json::value_t::string: return "a string";
    case json::value_t::array: return "a sequence";
    case json::value_t::object: return "a map";
    case json::value_t::binary: return "bytes";
    case json::value_t::discarded: break;
  }
  return "an unknown value";
}

// Gives, for example, "invalid type: integer `5`, expected a string" when 5 arrives where text was
// wanted.
std::string mismatch(const json& value, std::string_view expected) {
  return "invalid type: " + describe(value) + ", expected " + std::string(expected);
}

Result<ArgValue> read_value(ArgKind kind, json& value) {
  switch (kind) {
    case ArgKind::text:
      // Moving leaves the payload's string in a moved-from state, so a second read of the same key
      // would not see the original text.
      if (value.is_string()) return ArgValue(std::move(value.get_ref<std::string&>()));
      return make_error(mismatch(value, "a string"));
    case ArgKind::optional_text:
      if (value.is_null()) return ArgValue(std::optional<std::string>());
      if (value.is_string()) return ArgValue(std::optional<std::string>(std::move(value.get_ref<std::string&>())));
      return make_error(mismatch(value, "a string or null"));
    case ArgKind::boolean:
      if (value.is_boolean()) return ArgValue(value.get<bool>());
      return make_error(mismatch(value, "a boolean"));
    case ArgKind::u64:
      // The reader keeps integers and numbers written with a fraction or an
      // exponent apart, and reads non-negative integers as unsigned; "-0" is
      // the one signed integer that is still a valid count.
      if (value.is_number_unsigned()) return ArgValue(value.get<std::uint64_t>());
      // A signed integer equal to zero is read as 0. Any other signed one gets "invalid value"
      // rather than "invalid type", e.g. "invalid value: integer `-5`, expected an unsigned 64-bit
      // integer", while 1.5 falls through to the type error.
      if (value.is_number_integer() && value.get<std::int64_t>() == 0) return ArgValue(std::uint64_t{0});
      if (value.is_number_integer()) {
        return make_error("invalid value: " + describe(value) + ", expected an unsigned 64-bit integer");
      }
      return make_error(mismatch(value, "an unsigned 64-bit integer"));
  }
  return make_error("unknown argument kind");
}

}  // namespace

std::string argument_error_text(std::string_view command, std::string_view key, std::string_view reason) {
  std::string text = "invalid args `";
  text.append(key).append("` for command `").append(command).append("`: ").append(reason);
  return text;
}

Result<Args> read_page_args(std::string_view command, std::span<const ArgSpec> specs, PayloadView payload) {
  Args args;
  args.reserve(specs.size());
  for (const ArgSpec& spec : specs) {
    const auto fail = [&](std::string_view reason) { return make_error(argument_error_text(command, spec.key, reason)); };
    // The check sits inside the loop, so a command with no specs succeeds on a bytes payload with
    // an empty list.
    if (payload.json == nullptr) {
      return fail("command " + std::string(command) + " expected a value for key " + std::string(spec.key) +
                  " but the IPC call used a bytes payload");
    }
    // A payload that is not an object has no keys.
    json& object = *payload.json;
    // find is only called on an object; for any other payload found is end(), and every key counts
    // as missing.
    const auto found = object.is_object() ? object.find(spec.key) : object.end();
    if (!object.is_object() || found == object.end()) {
      // Only optional_text tolerates a missing key, giving an empty optional in that position;
      // every other kind fails.
      if (spec.kind == ArgKind::optional_text) {
        args.emplace_back(std::optional<std::string>());
        continue;
      }
      return fail("command " + std::string(command) + " missing required key " + std::string(spec.key));
    }
    auto value = read_value(spec.kind, *found);
    // The reader's message becomes the reason, giving e.g. "invalid args `k` for command `c`:
    // invalid type: a string, expected a boolean".
    if (!value) return fail(value.error().message);
    args.push_back(std::move(*value));
  }
  return args;
}

}  // namespace lv::commands
