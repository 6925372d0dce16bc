/*
 * Tests read_page_args, which reads a command's named arguments from a JSON payload following a
 * list of ArgSpec entries. It returns them as Args in spec order, or an error whose message is a
 * fixed prefix naming the argument and command, followed by a reason. One table drives every
 * ArgKind through accepted values, a missing key, null and wrong types. The other tests cover
 * payloads that are not objects, a bytes payload passed as a null PayloadView, extra keys, and
 * reading that stops at the first failing argument.
 */
#include "commands/page_args.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace lv::commands {
namespace {

using nlohmann::json;

// One table row per payload: the spec under test always uses the single key "k" and the command
// name "cmd", so only kind, payload and outcome vary.
struct KindCase {
  ArgKind kind;
  const char* payload;   // JSON text of the whole payload; the key is "k"
  ArgValue expected;     // compared when `reason` is empty
  const char* reason;    // the expected reason after the fixed prefix, or "" for success
};

// Builds the full error text a failing row must produce; for example, reason "x" gives "invalid
// args `k` for command `cmd`: x".
std::string prefixed(const char* reason) { return std::string("invalid args `k` for command `cmd`: ") + reason; }

TEST(PageArgs, EachKindAcceptsOnlyItsOwnValues) {
  using OptText = std::optional<std::string>;
  // For optional_text, a missing key and null both read as an empty optional. For u64, any number
  // written with a fraction or exponent is refused, even 30.0 and 3e1, and the message prints the
  // parsed double rather than the source text. One above the u64 maximum is reported as floating
  // point, because the JSON parser holds an integer that large as a double.
  const std::vector<KindCase> cases = {
      {ArgKind::text, R"({"k":"x"})", std::string("x"), ""},
      {ArgKind::text, R"({"k":""})", std::string(""), ""},
      {ArgKind::text, R"({})", {}, "command cmd missing required key k"},
      {ArgKind::text, R"({"k":null})", {}, "invalid type: null, expected a string"},
      {ArgKind::text, R"({"k":7})", {}, "invalid type: integer `7`, expected a string"},
      {ArgKind::text, R"({"k":["x"]})", {}, "invalid type: a sequence, expected a string"},
      {ArgKind::optional_text, R"({"k":"/x"})", OptText("/x"), ""},
      {ArgKind::optional_text, R"({"k":null})", OptText(), ""},
      {ArgKind::optional_text, R"({})", OptText(), ""},
      {ArgKind::optional_text, R"({"k":7})", {}, "invalid type: integer `7`, expected a string or null"},
      {ArgKind::optional_text, R"({"k":false})", {}, "invalid type: boolean `false`, expected a string or null"},
      {ArgKind::boolean, R"({"k":true})", true, ""},
      {ArgKind::boolean, R"({"k":false})", false, ""},
      {ArgKind::boolean, R"({})", {}, "command cmd missing required key k"},
      {ArgKind::boolean, R"({"k":1})", {}, "invalid type: integer `1`, expected a boolean"},
      {ArgKind::boolean, R"({"k":"true"})", {}, "invalid type: a string, expected a boolean"},
      {ArgKind::boolean, R"({"k":null})", {}, "invalid type: null, expected a boolean"},
      {ArgKind::u64, R"({"k":0})", std::uint64_t{0}, ""},
      {ArgKind::u64, R"({"k":30})", std::uint64_t{30}, ""},
      {ArgKind::u64, R"({"k":18446744073709551615})", std::uint64_t{18446744073709551615u}, ""},
      {ArgKind::u64, R"({})", {}, "command cmd missing required key k"},
      {ArgKind::u64, R"({"k":-1})", {}, "invalid value: integer `-1`, expected an unsigned 64-bit integer"},
      {ArgKind::u64, R"({"k":2.5})", {}, "invalid type: floating point `2.5`, expected an unsigned 64-bit integer"},
      {ArgKind::u64, R"({"k":30.0})", {}, "invalid type: floating point `30.0`, expected an unsigned 64-bit integer"},
      {ArgKind::u64, R"({"k":3e1})", {}, "invalid type: floating point `30.0`, expected an unsigned 64-bit integer"},
      {ArgKind::u64, R"({"k":18446744073709551616})", {},
       "invalid type: floating point `1.8446744073709552e+19`, expected an unsigned 64-bit integer"},
      {ArgKind::u64, R"({"k":"30"})", {}, "invalid type: a string, expected an unsigned 64-bit integer"},
      {ArgKind::u64, R"({"k":null})", {}, "invalid type: null, expected an unsigned 64-bit integer"},
  };
  for (const auto& c : cases) {
    // Tags any failure inside this iteration with the payload text, so the failing row can be
    // found.
    SCOPED_TRACE(c.payload);
    json payload = json::parse(c.payload);
    const ArgSpec spec{"k", c.kind};
    // A one-element span holds the single spec, so at(0) is the only value read.
    const auto args = read_page_args("cmd", {&spec, 1}, PayloadView{&payload});
    // An empty reason marks a success row. Otherwise only the error message is compared and
    // `expected` is not used.
    if (std::string_view(c.reason).empty()) {
      ASSERT_TRUE(args.ok()) << args.error().message;
      // The rows build each expected value with the type its kind yields: std::string, an optional
      // string, bool or std::uint64_t.
      EXPECT_EQ(args->at(0), c.expected);
    } else {
      ASSERT_FALSE(args.ok());
      EXPECT_EQ(args.error().message, prefixed(c.reason));
    }
  }
}

TEST(PageArgs, PayloadsWithoutKeys) {
  // Order matters: the optional path comes first and the required text second, so each payload
  // failure shows at a different argument.
  const ArgSpec specs[] = {{"path", ArgKind::optional_text}, {"text", ArgKind::text}};
  // JSON that is not an object: optional arguments are none, required ones missing.
  for (const char* text : {"null", "[\"a\"]", "\"text\"", "5"}) {
    SCOPED_TRACE(text);
    json payload = json::parse(text);
    const auto args = read_page_args("c", specs, PayloadView{&payload});
    ASSERT_FALSE(args.ok());
    // The error names `text`, not `path`: the optional path read as none, and reading went on to
    // the required key.
    EXPECT_EQ(args.error().message, "invalid args `text` for command `c`: command c missing required key text");
  }
  // A raw byte body fails at the first argument, optional ones included.
  const auto bytes = read_page_args("c", specs, PayloadView{nullptr});
  ASSERT_FALSE(bytes.ok());
  EXPECT_EQ(bytes.error().message,
            "invalid args `path` for command `c`: command c expected a value for key path but the IPC call used a "
            "bytes payload");
}

TEST(PageArgs, ReadsInOrderStopsAtTheFirstFailureAndIgnoresExtraKeys) {
  const ArgSpec specs[] = {{"text", ArgKind::text}, {"seconds", ArgKind::u64}};
  // Extra keys of any type, and a key order unlike the specs', make no difference; the result
  // follows spec order, text then seconds.
  json good = json::parse(R"({"seconds":5,"app":1,"state":"x","text":"s","more":[1]})");
  const auto args = read_page_args("copy", specs, PayloadView{&good});
  ASSERT_TRUE(args.ok());
  EXPECT_EQ(*args, (Args{std::string("s"), std::uint64_t{5}}));

  // With both keys missing only the first spec's error is reported, because reading stops at the
  // first failure.
  json both_missing = json::object();
  EXPECT_EQ(read_page_args("copy", specs, PayloadView{&both_missing}).error().message,
            "invalid args `text` for command `copy`: command copy missing required key text");
}

}  // namespace
}  // namespace lv::commands
