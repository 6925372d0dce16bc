// The page bridge and the gate on the real shell: pages call through
// window.__LARKVAULT_BRIDGE__ and report what they saw to the test's server.
#include <gtest/gtest.h>

#include <chrono>
#include <set>
#include <string>

#include "support/loopback_http_server.hpp"
#include "probe_session.hpp"

namespace lv::test {
namespace {

using namespace std::chrono_literals;

// A script for the page: `report(key, value)` sends "key json" to the server.
std::string with_report(const LoopbackHttpServer& server, const std::string& body) {
  // The script sits in a block so report and b are local to each eval and a later eval in the same
  // page can declare them again. report uses a no-cors fetch, so its response is never read; only
  // the server receiving the query counts.
  return "{ const report = (k, v) => fetch('" + server.origin() +
         "/report?' + encodeURIComponent(k + ' ' + JSON.stringify(v)), { mode: 'no-cors' });"
         " const b = window.__LARKVAULT_BRIDGE__; " +
         body + " }";
}

// Members are built in order, display, sandbox, then server, and are torn down in reverse.
struct Session {
  Xvfb x;
  Sandbox sandbox;
  LoopbackHttpServer server;
};

TEST(Bridge, CallsFromAGrantedPageRoundTripAndRefusalsReject) {
  Session s;
  // The probe runs the shell with the server's origin and a main window on the bundled index.html;
  // each expect waits for a line the probe prints.
  Probe p(s.x.display(), s.sandbox, {"--origin", s.server.origin(), "--window", "main=local:index.html"});
  ASSERT_TRUE(p.expect("ready"));
  ASSERT_TRUE(p.expect("load main finished"));

  struct Case {
    const char* call;
    const char* report;
  };
  // Each case pairs a call with the exact report it must produce: "ok" and the resolved value as
  // JSON, or "err" and the rejection. The show_main answers show it echoes its arguments as an
  // object, and answers a byte array with its length, 3 here.
  const Case cases[] = {
      {"b.invoke('show_main', { a: [1, 'x'] })", R"(ok {"echo":{"a":[1,"x"]}})"},
      {"b.invoke('show_main')", R"(ok {"echo":{}})"},
      {"b.invoke('show_main', new Uint8Array([1, 2, 3]))", "ok 3"},
      {"b.invoke('not_granted', {})", R"(err "Command not_granted not allowed by ACL")"},
      {"b.invoke('plugin:window|set_title', {})", R"(err "Command plugin:window|set_title not allowed by ACL")"},
      {"b.invoke('plugin:window|start_dragging', {})", "ok null"},
      {"b.invoke('plugin:event|emit', { event: 'bad name' })", R"(err "invalid event name \"bad name\"")"},
      // Texts of the arguments travel beside their JSON, whole: a NUL, any plane.
      {"b.invoke('show_main', { t: 'a\\u0000b \u00e9\\ud83d\\ude00', n: [1], d: new Date(0) })",
       "ok {\"echo\":{\"d\":\"1970-01-01T00:00:00.000Z\",\"n\":[1],\"t\":\"a\\u0000b \u00e9\U0001F600\"}}"},
      {"b.invoke('show_main', { t: '\u00e9'.repeat(1 << 12) }).then(v => v.echo.t === '\u00e9'.repeat(1 << 12))",
       "ok true"},
      // A text that is not well-formed is refused, not changed on its way.
      {"b.invoke('show_main', { t: 'a\\ud800b' })", R"(err "invalid bridge message")"},
  };
  for (const auto& c : cases) {
    // The promise reports either way it settles, so each case yields exactly one report.
    p.send("eval main " + with_report(s.server, std::string(c.call) + ".then(v => report('ok', v), e => report('err', e));"));
    // Each case waits for its own report before the next eval is sent, so reports cannot be
    // matched to the wrong call.
    EXPECT_EQ(s.server.next_report(15s), c.report) << c.call;
  }
  // The first case must also have reached the command handler, which the probe prints with the
  // window label and the arguments as JSON.
  EXPECT_TRUE(p.expect("call main show_main {\"a\":[1,\"x\"]}", 5s));
}

TEST(Bridge, APageThatReplacesItsGlobalsAfterwardsStillCalls) {
  Session s;
  Probe p(s.x.display(), s.sandbox, {"--origin", s.server.origin(), "--window", "main=local:index.html"});
  ASSERT_TRUE(p.expect("ready"));
  ASSERT_TRUE(p.expect("load main finished"));

  // The test's own report is taken before the page replaces what the bridge
  // could have used at call time.
  p.send("eval main (async () => {"
         " const f = window.fetch.bind(window), enc = encodeURIComponent, str = JSON.stringify;"
         " const report = (k, v) => f('" + s.server.origin() + "/report?' + enc(k + ' ' + str(v)), { mode: 'no-cors' });"
         " const b = window.__LARKVAULT_BRIDGE__;"
         " const fail = () => { throw new Error('a replaced global was used'); };"
         " Promise.prototype.then = fail; Map.prototype.get = Map.prototype.set = Map.prototype.delete = fail;"
         " String.fromCharCode = fail; ArrayBuffer.isView = fail; Object.create = fail;"
         " for (const k of ['data', 'source']) Object.defineProperty(MessageEvent.prototype, k, { get: fail });"
         " window.Promise = window.String = window.Map = window.btoa = window.setTimeout = fail;"
         " const got = [];"
         " try {"
         "   got.push(await b.invoke('show_main', { a: 1 }));"
         "   got.push(await b.invoke('show_main', new Uint8Array([1, 2, 3])));"
         "   got.push(typeof await b.listen('ping', (e) => report('event', e.payload)));"
         " } catch (e) { got.push('error ' + e); }"
         " report('calls', got);"
         "})();");
  // The three results are the echo, the byte count 3 and the type of what listen resolved to; an
  // "error ..." entry would mean the bridge used a replaced global.
  EXPECT_EQ(s.server.next_report(15s), R"(calls [{"echo":{"a":1}},3,"number"])");
  // The listener registered after the globals were replaced still receives the payload 5.
  p.send("emit ping 5");
  EXPECT_EQ(s.server.next_report(15s), "event 5");
}

TEST(Bridge, EventsReachListeningPagesAndPagesEmit) {
  Session s;
  Probe p(s.x.display(), s.sandbox,
          {"--origin", s.server.origin(), "--window", "main=local:index.html", "--window",
           "quick=" + s.server.origin() + "/page.html"});
  s.server.page("/page.html", "<!doctype html><title>quick</title><p>quick</p>");
  ASSERT_TRUE(p.expect("ready"));
  ASSERT_TRUE(p.expect("load main finished"));
  ASSERT_TRUE(p.expect("load quick finished"));

  // Each listen is confirmed before the next one starts, so both listeners are in place before the
  // emit.
  for (const char* label : {"main", "quick"}) {
    p.send(std::string("eval ") + label + " " +
           with_report(s.server, std::string("b.listen('ping', (e) => report('") + label +
                                     "', [e.event, e.payload])).then(() => report('listening', '" + label + "'));"));
    EXPECT_EQ(s.server.next_report(15s), std::string("listening \"") + label + "\"");
  }
  p.send(R"(emit ping {"n":1})");
  // The two windows may report in either order; min and max sort them, and "main" sorts before
  // "quick".
  auto first = s.server.next_report(15s), second = s.server.next_report(15s);
  ASSERT_TRUE(first && second);
  EXPECT_EQ(std::min(*first, *second), R"(main ["ping",{"n":1}])");
  EXPECT_EQ(std::max(*first, *second), R"(quick ["ping",{"n":1}])");

  p.send(R"(emit_to quick ping "only quick")");
  EXPECT_EQ(s.server.next_report(15s), R"(quick ["ping","only quick"])");
  // No second report within a second: main did not hear the event aimed at quick.
  EXPECT_FALSE(s.server.next_report(1s).has_value());

  // A page's emit_to reaches the other window's listener.
  p.send("eval main " + with_report(s.server, "b.emitTo('quick', 'ping', 7);"));
  EXPECT_EQ(s.server.next_report(15s), R"(quick ["ping",7])");
}

// Three windows: main on the bundled page, quick on the other origin of the same server (the
// localhost name), and other on the server's origin under a label the shell does not grant.
TEST(Bridge, FramesAndForeignPagesCannotCall) {
  Session s;
  // The frame is on the granted origin, inside a local page: only the top
  // frame of a window may call, whatever the frame's origin.
  s.server.page("/frame.html", "<!doctype html><script>"
                               "const report = (k, v) => fetch('/report?' + encodeURIComponent(k + ' ' + JSON.stringify(v)), { mode: 'no-cors' });"
                               "report('frame-bridge', typeof window.__LARKVAULT_BRIDGE__);"
                               "report('frame-handlers', typeof (window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.larkvault));"
                               "parent.postMessage({ __larkvault: 'up', id: 1, command: 'show_main', args: { forged: true } }, '*');"
                               "</script>");
  s.server.page("/page.html", "<!doctype html><title>foreign</title><p>foreign</p>");
  Probe p(s.x.display(), s.sandbox,
          {"--origin", s.server.origin(), "--window", "main=local:index.html", "--window",
           "quick=" + s.server.other_origin() + "/page.html", "--window",
           "other=" + s.server.origin() + "/page.html"});
  ASSERT_TRUE(p.expect("ready"));
  for (const char* label : {"main", "quick", "other"}) ASSERT_TRUE(p.expect(std::string("load ") + label + " finished"));

  // The frame is loaded from the server's origin inside the bundled page of main.
  p.send("eval main { const f = document.createElement('iframe'); f.src = '" + s.server.origin() +
         "/frame.html'; document.body.appendChild(f); }");
  // The frame's two reports may arrive in either order, so a set compares them; both "undefined"
  // show the frame gets neither the bridge global nor the message handler.
  std::set<std::string> frame{*s.server.next_report(15s), *s.server.next_report(15s)};
  EXPECT_EQ(frame, (std::set<std::string>{R"(frame-bridge "undefined")", R"(frame-handlers "undefined")"}));

  // A page on an origin without a grant, and a granted origin in a window without one.
  for (const char* label : {"quick", "other"}) {
    // Both windows must get the same ACL refusal for show_main.
    p.send(std::string("eval ") + label + " " +
           with_report(s.server, "b.invoke('show_main', {}).then(v => report('ok', v), e => report('err', e));"));
    EXPECT_EQ(s.server.next_report(15s), R"(err "Command show_main not allowed by ACL")") << label;
  }
  // Nothing reached the command handler: not the forged frame message either.
  p.send("exit 0");
  // The exit is awaited so the probe's whole output is in before seen() is read.
  ASSERT_TRUE(p.expect("exit 0"));
  // rfind at position 0 tests for the prefix "call "; any such line would mean a command ran, the
  // frame's forged postMessage included.
  for (const auto& line : p.seen()) EXPECT_EQ(line.rfind("call ", 0), std::string::npos) << line;
}

}  // namespace
}  // namespace lv::test
