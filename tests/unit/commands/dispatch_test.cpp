/*
 * Tests how page commands are dispatched through a fake shell. Command names must match exactly.
 * Each command's arguments are type-checked, with a fixed rejection text, before anything runs.
 * The window, external-link, biometric and autostart commands answer in their page encodings. The
 * shell records window operations and opened URLs, which the tests inspect and clear so each case
 * sees only its own effects.
 */
#include <gtest/gtest.h>

#include "support/command_fixture.hpp"

namespace lv {
namespace {

using namespace test;
using desktop::Json;

// An empty subclass, so these tests get their own suite name over the shared fixture.
class Dispatch : public CommandFixture {};

TEST_F(Dispatch, OnlyTheExactNamesAreHandled) {
  // Case variants, stray spaces, a hyphen, a newline, a trailing digit and the empty name must all
  // be rejected as unknown.
  for (const char* name : {"Show_main", "SHOW_QUICK", "show_main ", " hide_quick", "show-main", "showmain", "copy_secret\n",
                           "take_oauth_verifier2", ""}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(call(name), rejected("Command " + std::string(name) + " not found"));
  }
  // A rejected name must leave no trace: no window operation and no opened URL.
  EXPECT_TRUE(shell.ops().empty());
  EXPECT_TRUE(shell.opened_urls().empty());
}

// The argument rules, command by command: what each call is rejected with.
TEST_F(Dispatch, ArgumentRulesOfEveryCommand) {
  struct Case {
    const char* command;
    const char* payload;  // JSON text; "bytes" for a raw byte body
    const char* key;
    const char* reason;
  };
  // The reasons cover a missing key, a value of the wrong JSON type, a negative number for an
  // unsigned field, and a raw bytes body where named keys are needed. A whole-valued float such as
  // 30.0 or 3e1 is still refused, and the message prints 3e1 as 30.0.
  const Case cases[] = {
      {"show_main", R"({"path":7})", "path", "invalid type: integer `7`, expected a string or null"},
      {"show_main", R"({"path":["/x"]})", "path", "invalid type: a sequence, expected a string or null"},
      {"show_main", "bytes", "path", "command show_main expected a value for key path but the IPC call used a bytes payload"},
      {"open_external", R"({})", "url", "command open_external missing required key url"},
      {"open_external", R"(["https://a.example"])", "url", "command open_external missing required key url"},
      {"open_external", R"({"url":null})", "url", "invalid type: null, expected a string"},
      {"open_external", R"({"URL":"https://a.example"})", "url", "command open_external missing required key url"},
      {"open_external", "bytes", "url",
       "command open_external expected a value for key url but the IPC call used a bytes payload"},
      {"start_oauth", R"({})", "provider", "command start_oauth missing required key provider"},
      {"start_oauth", R"({"provider":"google","redirect":5})", "redirect",
       "invalid type: integer `5`, expected a string or null"},
      {"start_oauth", R"({"provider":true})", "provider", "invalid type: boolean `true`, expected a string"},
      {"start_oauth", "bytes", "provider",
       "command start_oauth expected a value for key provider but the IPC call used a bytes payload"},
      {"copy_secret", R"({})", "text", "command copy_secret missing required key text"},
      {"copy_secret", R"({"text":"s"})", "seconds", "command copy_secret missing required key seconds"},
      {"copy_secret", R"({"text":"s","seconds":-1})", "seconds",
       "invalid value: integer `-1`, expected an unsigned 64-bit integer"},
      {"copy_secret", R"({"text":"s","seconds":2.5})", "seconds",
       "invalid type: floating point `2.5`, expected an unsigned 64-bit integer"},
      {"copy_secret", R"({"text":"s","seconds":30.0})", "seconds",
       "invalid type: floating point `30.0`, expected an unsigned 64-bit integer"},
      {"copy_secret", R"({"text":"s","seconds":3e1})", "seconds",
       "invalid type: floating point `30.0`, expected an unsigned 64-bit integer"},
      {"copy_secret", R"({"text":"s","seconds":"30"})", "seconds",
       "invalid type: a string, expected an unsigned 64-bit integer"},
      {"copy_secret", R"({"text":"s","seconds":null})", "seconds",
       "invalid type: null, expected an unsigned 64-bit integer"},
      {"copy_secret", R"({"text":7,"seconds":5})", "text", "invalid type: integer `7`, expected a string"},
      {"copy_secret", R"("secret")", "text", "command copy_secret missing required key text"},
      {"copy_secret", "bytes", "text",
       "command copy_secret expected a value for key text but the IPC call used a bytes payload"},
      {"biometric_authenticate", R"({})", "reason", "command biometric_authenticate missing required key reason"},
      {"biometric_authenticate", R"({"reason":null})", "reason", "invalid type: null, expected a string"},
      {"biometric_authenticate", "bytes", "reason",
       "command biometric_authenticate expected a value for key reason but the IPC call used a bytes payload"},
      {"set_autostart", R"({})", "enabled", "command set_autostart missing required key enabled"},
      {"set_autostart", R"({"enabled":1})", "enabled", "invalid type: integer `1`, expected a boolean"},
      {"set_autostart", R"({"enabled":"true"})", "enabled", "invalid type: a string, expected a boolean"},
      {"set_autostart", R"({"enabled":null})", "enabled", "invalid type: null, expected a boolean"},
      {"set_autostart", "bytes", "enabled",
       "command set_autostart expected a value for key enabled but the IPC call used a bytes payload"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.command) + " " + c.payload);
    // The literal bytes switches the case to a raw byte body, since it is not JSON text for the
    // test to parse.
    desktop::Payload payload = std::string_view(c.payload) == "bytes" ? desktop::Payload(desktop::Bytes{1, 2, 3})
                                                                       : desktop::Payload(Json::parse(c.payload));
    EXPECT_EQ(call(c.command, std::move(payload)),
              rejected("invalid args `" + std::string(c.key) + "` for command `" + c.command + "`: " + c.reason));
  }
  // Nothing ran: no window moved, nothing opened, no sign-in started.
  EXPECT_TRUE(shell.ops().empty());
  EXPECT_TRUE(shell.opened_urls().empty());
  // take_verifier returning nullopt shows that no start_oauth case got as far as storing a
  // verifier.
  EXPECT_EQ(state().take_verifier(), std::nullopt);
}

// Commands that read no arguments accept payloads of any shape, including raw bytes.
TEST_F(Dispatch, CommandsWithoutArgumentsIgnoreThePayload) {
  for (desktop::Payload payload : {desktop::Payload(Json::object()), desktop::Payload(Json::parse(R"({"app":1})")),
                                   desktop::Payload(Json::parse("[1]")), desktop::Payload(desktop::Bytes{7})}) {
    EXPECT_EQ(call("hide_quick", payload), ok());
    EXPECT_EQ(call("take_oauth_verifier", payload), ok());
  }
}

// Only a path starting with a single slash leads to navigation. An absent, null or empty path, a
// scheme-relative //host path and a relative name just show the window. Extra keys such as state
// are ignored.
TEST_F(Dispatch, ShowMainNavigatesOnlyToAPathOfTheOrigin) {
  struct Case {
    const char* payload;
    const char* navigated_to;  // nullptr: no navigation
  };
  const Case cases[] = {
      {R"({})", nullptr},
      {R"({"path":null})", nullptr},
      {R"({"path":""})", nullptr},
      {R"({"path":"//evil.example/x"})", nullptr},
      {R"({"path":"vault"})", nullptr},
      {R"({"path":"/app/vault","state":"ignored"})", "/app/vault"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.payload);
    // Clearing first makes ops() hold only this case's operations.
    shell.clear_ops();
    EXPECT_EQ(call("show_main", Json::parse(c.payload)), ok());
    EXPECT_EQ(shell.ops(), main_shown(c.navigated_to ? std::optional<std::string>(c.navigated_to) : std::nullopt));
  }
}

// Uses its own shell instead of the fixture, so that the app has no main or quick window.
TEST(DispatchWithoutWindows, WindowCommandsStillAnswerNull) {
  desktop::fake::Shell shell;
  desktop::AppBuilder builder;
  builder.on_page_command(app::dispatch_page_command);
  // Only a window to call from: neither "main" nor "quick" exists.
  builder.setup([](const desktop::AppHandle& app) -> Status {
    auto caller = desktop::WindowBuilder(app, "caller", desktop::WebviewUrl::app("index.html")).build();
    if (!caller) return caller.error();
    return {};
  });
  ASSERT_TRUE(shell.build(std::move(builder), shell.context()).ok());
  // clear_ops after start drops the operations of building and starting, leaving only what the
  // commands do.
  shell.start();
  shell.clear_ops();
  for (const char* command : {"show_main", "show_quick", "hide_quick"}) {
    // Each window command answers ok with a null result even though its target window is missing.
    EXPECT_EQ(shell.invoke("caller", command, Json{{"path", "/app"}}), ok()) << command;
  }
  EXPECT_TRUE(shell.ops().empty());
}

TEST_F(Dispatch, QuickWindowCommands) {
  // show_quick makes the quick window visible; hide_quick is then called from the quick window
  // itself, with the third argument of call naming the calling window.
  EXPECT_EQ(call("show_quick"), ok());
  EXPECT_TRUE(shell.window("quick").visible);
  EXPECT_EQ(call("hide_quick", Json::object(), "quick"), ok());
  EXPECT_FALSE(shell.window("quick").visible);
}

// Only http, https and mailto are opened, in their normalised href: scheme and host lowercased, a
// space in the path percent-encoded, and an empty path becoming /. Other schemes are refused with
// unsupported scheme, and parse failures pass their own message on.
TEST_F(Dispatch, OpenExternalOpensOnlyWebAndMailLinksInTheirNormalisedForm) {
  struct Case {
    const char* url;
    desktop::fake::Answer answer;
    const char* opened;  // nullptr: nothing opened
  };
  const Case cases[] = {
      {"HTTPS://Example.COM/a b?q=1#top", ok(), "https://example.com/a%20b?q=1#top"},
      {"http://example.com", ok(), "http://example.com/"},
      {"mailto:someone@example.com", ok(), "mailto:someone@example.com"},
      {"MailTo:x@example.com", ok(), "mailto:x@example.com"},
      {"file:///etc/passwd", rejected("unsupported scheme"), nullptr},
      {"javascript:alert(1)", rejected("unsupported scheme"), nullptr},
      {"ftp://example.com/f", rejected("unsupported scheme"), nullptr},
      {"tel:+5491100000000", rejected("unsupported scheme"), nullptr},
      {"larkvault://auth?code=abcd1234", rejected("unsupported scheme"), nullptr},
      {"example.com", rejected("relative URL without a base"), nullptr},
      {"", rejected("relative URL without a base"), nullptr},
      {"https://exa mple.com/", rejected("invalid domain character"), nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    // Counting before and after shows whether this case, and only this one, opened a URL.
    const auto before = shell.opened_urls().size();
    EXPECT_EQ(call("open_external", Json{{"url", c.url}}), c.answer);
    const auto opened = shell.opened_urls();
    if (c.opened) {
      ASSERT_EQ(opened.size(), before + 1);
      EXPECT_EQ(opened.back(), c.opened);
    } else {
      EXPECT_EQ(opened.size(), before);
    }
  }
}

TEST_F(Dispatch, OpenExternalPassesTheLaunchFailureOn) {
  // The opener's error message reaches the page unchanged.
  shell.set_opener_result(make_error("No such file or directory (os error 2)"));
  EXPECT_EQ(call("open_external", Json{{"url", "https://example.com/"}}),
            rejected("No such file or directory (os error 2)"));
}

// The task commands' answers as the page receives them (the services are
// the fake shell's, or absent from this system).
TEST_F(Dispatch, TaskCommandsAnswerInTheirEncodings) {
  // Without a biometric service, the status reads not available with kind none, and authentication
  // answers false.
  EXPECT_EQ(call("biometric_status"), ok(Json::parse(R"({"available":false,"kind":"none"})")));
  // dump() also pins the key order and compact spacing of the encoded answer.
  EXPECT_EQ(call("biometric_status").value.dump(), R"({"available":false,"kind":"none"})");
  EXPECT_EQ(call("biometric_authenticate", Json{{"reason", "unlock"}}), ok(false));
  EXPECT_EQ(call("autostart_enabled"), ok(false));
  EXPECT_EQ(call("set_autostart", Json{{"enabled", true}}), ok());
  // The setting just made is read back, here from the quick window.
  EXPECT_EQ(call("autostart_enabled", Json::object(), "quick"), ok(true));
  // After this autostart failure the command is rejected with the same message, and
  // autostart_enabled then reads false.
  shell.set_autostart_error(Error{"permission denied"});
  EXPECT_EQ(call("set_autostart", Json{{"enabled", false}}), rejected("permission denied"));
  EXPECT_EQ(call("autostart_enabled"), ok(false));
}

}  // namespace
}  // namespace lv
