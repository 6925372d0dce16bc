/*
 * Drives the page bridge through the fake shell: calls are routed to a test command handler, the
 * gate sees each caller's labels and origin, and raw bridge messages are decoded into arguments.
 * `handler` resolves, rejects, defers or drops calls, so the tests can check that each call gets
 * exactly one answer. `receive` skips the shell and hands a frame straight to the core with a
 * responder that records the answer.
 */
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "desktop/oneshot.hpp"
#include "desktop/page_bridge.hpp"
#include "fake_app.hpp"

namespace lv::desktop {
namespace {

using fake::Answer;
using test::FakeApp;

// Wraps an error text as the JSON value a rejected Answer carries, so expected answers compare by
// value.
Json err(const std::string& text) { return Json(text); }

// Application commands the tests route to.
bool handler(PageCall& call) {
  // Unknown names return false, which the bridge reports as not found (see the declined case).
  const auto& name = call.command();
  if (name == "echo") {
    call.resolve(*call.json());
    return true;
  }
  if (name == "bytes") {
    // Answers with the byte count when the payload arrived as Bytes and with the text json
    // otherwise, so a case can tell which form was delivered.
    call.resolve(call.is_bytes() ? Json(std::get<Bytes>(call.payload()).size()) : Json("json"));
    return true;
  }
  if (name == "octets") {
    call.resolve(call.is_bytes() ? Json(std::get<Bytes>(call.payload())) : Json("json"));
    return true;
  }
  if (name == "later") {  // answered from a task, after the handler returned
    // The app handle is taken before the call is moved into the task, because `call` must not be
    // used after the move.
    auto app = call.app();
    app.spawn([](PageCall c) -> Task<void> {
      co_await sleep_for(std::chrono::milliseconds(5));
      c.resolve("done");
    }(std::move(call)));
    return true;
  }
  // Only the first resolve reaches the page. The later resolve and the reject are ignored, as the
  // twice case, which expects 1, shows.
  if (name == "twice") {
    call.resolve(1);
    call.resolve(2);
    call.reject("three");
    return true;
  }
  if (name == "dropped") {
    auto taken = std::move(call);  // dropped unanswered at the end of scope
    return true;
  }
  return false;
}

struct GateSeen {
  std::string command, window, webview;
  CallOrigin origin;
};

TEST(Bridge, GateSeesTheCallersLabelsAndOriginAndItsRefusalReachesThePage) {
  std::vector<GateSeen> seen;
  int handled = 0;
  FakeApp f([&](AppBuilder& b, ShellContext& ctx) {
    // Refuses copy_secret from any non-local origin. Every other call passes on the split command
    // name as its target.
    ctx.gate = [&](const GateCall& c) -> Result<CommandTarget> {
      seen.push_back({std::string(c.command), std::string(c.window), std::string(c.webview), c.origin});
      if (c.command == "copy_secret" && !c.origin.local) return make_error("Command copy_secret not allowed by ACL");
      return split_command_name(c.command);
    };
    b.on_page_command([&](PageCall& call) {
      ++handled;
      call.resolve(nullptr);
      return true;
    });
  });

  // The page URL has a port, path, query and fragment. The gate sees only the origin part of it.
  auto refused = f.shell->invoke("quick", "copy_secret", Json::object(), "https://x.test:8443/app?q=1#f");
  EXPECT_EQ(refused, (Answer{false, err("Command copy_secret not allowed by ACL")}));
  EXPECT_EQ(handled, 0);

  auto admitted = f.shell->invoke("main", "copy_secret", Json::object());
  EXPECT_EQ(admitted, (Answer{true, nullptr}));
  EXPECT_EQ(handled, 1);

  // Pages the gate cannot place by origin: no URL, an opaque origin.
  for (const char* url : {"not a url", "data:text/html,x"}) f.shell->invoke("main", "x", Json::object(), url);

  // Four gate calls in order: the refused one, the admitted one, and the two pages without a
  // placeable origin, both given the origin text null.
  ASSERT_EQ(seen.size(), 4u);
  EXPECT_EQ(seen[0].window, "quick");
  EXPECT_EQ(seen[0].webview, "quick");
  EXPECT_FALSE(seen[0].origin.local);
  EXPECT_EQ(seen[0].origin.url, "https://x.test:8443/");  // the page's origin only
  EXPECT_EQ(seen[1].window, "main");
  EXPECT_TRUE(seen[1].origin.local);
  EXPECT_EQ(seen[2].origin.url, "null");
  EXPECT_EQ(seen[3].origin.url, "null");
}

// Deferred calls still resolve and dropped calls get a fixed rejection. set_title and open are not
// found while start_dragging is answered, and the event facility checks its arguments before
// acting.
TEST(Bridge, RoutesAdmittedCallsAndAnswersEachOnce) {
  FakeApp f([](AppBuilder& b, ShellContext&) { b.on_page_command(handler); });
  struct Case {
    const char* command;
    Payload payload;
    Answer answer;
  };
  const Case cases[] = {
      {"echo", Json{{"a", 1}}, {true, Json{{"a", 1}}}},
      {"bytes", Bytes{1, 2, 3}, {true, 3}},
      {"later", Json::object(), {true, "done"}},
      {"twice", Json::object(), {true, 1}},
      {"dropped", Json::object(), {false, err("the command ended without an answer")}},
      {"declined", Json::object(), {false, err("Command declined not found")}},
      {"plugin:window|set_title", Json::object(), {false, err("Command set_title not found")}},
      {"plugin:shell|open", Json::object(), {false, err("Command open not found")}},
      {"plugin:window|start_dragging", Json::object(), {true, nullptr}},
      {"plugin:event|listen", Json::object(),
       {false, err("invalid args `event` for command `listen`: command listen missing required key event")}},
      {"plugin:event|emit", Json{{"event", 3}},
       {false, err("invalid args `event` for command `emit`: expected a string")}},
      {"plugin:event|emit", Json{{"event", "bad name!"}}, {false, err("invalid event name \"bad name!\"")}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(f.shell->invoke("main", c.command, c.payload), c.answer) << c.command;
  }
  // start_dragging is recorded by the fake as a window operation on main with no arguments.
  EXPECT_EQ(f.shell->ops_of("main").back(), (fake::WindowOp{"main", "start_dragging", {}, std::nullopt}));
}

// What a backend's transport hands the core, answered at once by `handler`.
Answer receive(FakeApp& f, const std::function<void(const detail::CallingFrame&, Responder)>& hand_over) {
  // Starts as a failure, so a message that is never answered shows up as unanswered rather than as
  // success.
  Answer answer{false, "unanswered"};
  auto window = f.app->get_window("main");
  // The frame is the main window on the local start page. `answer` is read as soon as hand_over
  // returns, so only answers given synchronously are seen.
  hand_over({*window, "main", kLocalStartPage}, [&](bool ok, Json value) { answer = {ok, std::move(value)}; });
  return answer;
}

TEST(Bridge, AMessageAsOneJsonTextIsDecodedOnce) {
  FakeApp f([](AppBuilder& b, ShellContext&) { b.on_page_command(handler); });
  const Answer invalid{false, err("invalid bridge message")};
  // Missing or null args become an empty object, other JSON values pass as they are, and an
  // escaped NUL survives inside a string. bytes is a base64 text; a cut-off or invalid base64
  // text, a missing or non-string command, or a non-object message is refused.
  const std::pair<const char*, Answer> cases[] = {
      {R"({"command":"echo","args":{"a":[1,"x"],"t":"a\u0000b"}})", {true, Json{{"a", {1, "x"}}, {"t", std::string("a\0b", 3)}}}},
      {R"({"command":"echo"})", {true, Json::object()}},
      {R"({"command":"echo","args":null})", {true, Json::object()}},
      {R"({"command":"echo","args":[1]})", {true, Json::array({1})}},
      {R"({"command":"octets","bytes":"AP8B"})", {true, Json::array({0, 255, 1})}},
      {R"({"command":"octets","bytes":"AP8"})", invalid},
      {R"({"command":"octets","bytes":"AP8*"})", invalid},
      {R"({"args":{}})", invalid},
      {R"({"command":7})", invalid},
      {R"(["echo"])", invalid},
      {"not json", invalid},
  };
  for (const auto& [text, expected] : cases) {
    const auto& message = text;  // clang 14 cannot capture a structured binding
    EXPECT_EQ(
        receive(f, [&](const auto& frame, Responder r) { detail::receive_page_call(frame, message, std::move(r)); }),
        expected)
        << text;
  }
}

TEST(Bridge, TextsCarriedBesideTheJsonJoinTheArguments) {
  FakeApp f([](AppBuilder& b, ShellContext&) { b.on_page_command(handler); });
  // The secret is 11 bytes with a NUL and multibyte UTF-8, so the texts must travel as sized
  // strings.
  const std::string secret("p\0w é \xF0\x9F\x98\x80", 11);
  const detail::TextArg texts[] = {{"text", secret}, {"k", ""}};
  struct Case {
    const char* args_json;
    std::span<const detail::TextArg> texts;
    Answer answer;
  };
  // The texts join object args as extra keys, and empty or null args become just the texts. Array
  // args, cut-off JSON and a lone surrogate escape are refused.
  const Case cases[] = {
      {R"({"seconds":5})", texts, {true, Json{{"seconds", 5}, {"text", secret}, {"k", ""}}}},
      {"", texts, {true, Json{{"text", secret}, {"k", ""}}}},
      {"null", texts, {true, Json{{"text", secret}, {"k", ""}}}},
      {"[1]", texts, {false, err("invalid bridge message")}},
      {R"({"seconds":)", {}, {false, err("invalid bridge message")}},
      {R"("\ud800")", {}, {false, err("invalid bridge message")}},  // a lone surrogate
  };
  for (const auto& c : cases) {
    detail::PageMessage message{"echo", c.args_json, c.texts, std::nullopt};
    EXPECT_EQ(receive(f, [&](const auto& frame, Responder r) { detail::receive_page_call(frame, message, std::move(r)); }),
              c.answer)
        << c.args_json;
  }
}

// FakeApp without configure registers no page command handler, so every application command is
// answered as not found.
TEST(Bridge, WithoutAHandlerEveryApplicationCommandIsNotFound) {
  FakeApp f;
  EXPECT_EQ(f.shell->invoke("main", "show_main", Json::object()),
            (Answer{false, err("Command show_main not found")}));
}

}  // namespace
}  // namespace lv::desktop
