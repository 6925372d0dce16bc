// The window's page hooks and the message dialog on the real shell.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "support/loopback_http_server.hpp"
#include "probe_session.hpp"

namespace lv::test {
namespace {

using namespace std::chrono_literals;

TEST(PageHooks, NavigationsAreAskedAndLoadStartsCarryTheNewUrl) {
  Xvfb x;
  Sandbox sandbox;
  LoopbackHttpServer server;
  server.page("/page.html", "<!doctype html><p>page</p>");
  server.page("/blocked.html", "<!doctype html><p>blocked</p>");
  Probe p(x.display(), sandbox, {"--window", "main=local:index.html"});
  EXPECT_EQ(p.expect("navigation main "), "larkvault-shell://localhost/index.html");
  EXPECT_EQ(p.expect("load main started "), "larkvault-shell://localhost/index.html");
  ASSERT_TRUE(p.expect("load main finished "));

  // A page-initiated navigation: the hook and the load start see the new URL.
  p.send("eval main location.href = '" + server.origin() + "/page.html';");
  EXPECT_EQ(p.expect("navigation main "), server.origin() + "/page.html");
  EXPECT_EQ(p.expect("load main started "), server.origin() + "/page.html");
  EXPECT_EQ(p.expect("load main finished "), server.origin() + "/page.html");

  // A refused navigation never loads.
  p.send("eval main location.href = '/blocked.html';");
  EXPECT_EQ(p.expect("navigation main "), server.origin() + "/blocked.html");
  p.send("eval main location.href = '/page.html?after';");
  EXPECT_EQ(p.expect("navigation main "), server.origin() + "/page.html?after");
  for (const auto& line : p.seen()) EXPECT_EQ(line.find("load main started " + server.origin() + "/blocked"), std::string::npos);

  // window.open asks the new-window hook (denied here: nothing opens).
  p.send("eval main window.open('https://example.invalid/pay', '_blank');");
  EXPECT_EQ(p.expect("new-window main "), "https://example.invalid/pay");

  // The opener's page script cancels clicks on links that would open a
  // window (target "_blank", Ctrl or Shift held) and asks its own command,
  // which no grant lists: nothing opens, no new window is asked for. A plain
  // link still navigates.
  p.send("eval main { const a = document.createElement('a'); a.href = 'https://example.invalid/blank'; a.target = '_blank';"
         " a.textContent = 'x'; document.body.appendChild(a); a.click();"
         " const b = document.createElement('a'); b.href = 'mailto:someone@example.invalid'; document.body.appendChild(b);"
         " b.dispatchEvent(new MouseEvent('click', { bubbles: true, cancelable: true, ctrlKey: true }));"
         " const c = document.createElement('a'); c.href = '/page.html?plain'; document.body.appendChild(c); c.click(); }");
  EXPECT_EQ(p.expect("navigation main "), server.origin() + "/page.html?plain");
  for (const auto& line : p.seen()) {
    EXPECT_EQ(line.find("example.invalid/blank"), std::string::npos) << line;
    EXPECT_EQ(line.find("mailto:"), std::string::npos) << line;
  }
}

TEST(Screen, CursorAndMonitorsAreReportedInPhysicalPixels) {
  Xvfb x;
  Sandbox sandbox;
  Probe p(x.display(), sandbox, {"--window", "main=local:index.html"});
  ASSERT_TRUE(p.expect("ready"));
  ChildProcess move({"xdotool", "mousemove", "100", "200"}, {{"DISPLAY", x.display()}});
  move.wait(10s);
  p.send("where main");
  // The cursor, the monitor under it, the window's monitor, and no monitor off-screen.
  EXPECT_EQ(p.expect("where "), "100 200 0,0,1280x800@1 0,0,1280x800@1 none");
}

// What the window manager is told of each window.
TEST(WindowSettings, APanelWindowAndAnOrdinaryOneCarryTheirHints) {
  Xvfb x;
  Sandbox sandbox;
  Probe p(x.display(), sandbox, {"--window", "main=local:index.html", "--window", "quick=local:index.html"});
  auto main_id = p.expect("window main "), quick_id = p.expect("window quick ");
  ASSERT_TRUE(main_id && quick_id && p.expect("ready"));
  auto props = [&](const std::string& id) {
    ChildProcess xprop({"xprop", "-id", id, "_NET_WM_STATE", "_MOTIF_WM_HINTS", "WM_NORMAL_HINTS", "WM_NAME"},
                       {{"DISPLAY", x.display()}});
    std::string out;
    while (auto line = xprop.read_line(10s)) out += *line + "\n";
    return out;
  };
  std::string quick = props(*quick_id), main = props(*main_id);
  for (const char* hint : {"_NET_WM_STATE_ABOVE", "_NET_WM_STATE_STICKY", "_NET_WM_STATE_SKIP_TASKBAR",
                           "_MOTIF_WM_HINTS(_MOTIF_WM_HINTS) = 0x2, 0x0", "maximum size: 400 by 300"}) {
    EXPECT_NE(quick.find(hint), std::string::npos) << hint << "\n" << quick;
    EXPECT_EQ(main.find(hint), std::string::npos) << hint << "\n" << main;
  }
  EXPECT_NE(main.find("minimum size: 300 by 200"), std::string::npos) << main;
  EXPECT_NE(main.find("\"probe main\""), std::string::npos) << main;
}

TEST(Dialogs, TheAnswerIsTrueOnlyForTheConfirmButton) {
  Xvfb x;
  Sandbox sandbox;
  Probe p(x.display(), sandbox, {});
  ASSERT_TRUE(p.expect("ready"));
  struct Case {
    const char* keys;
    const char* answer;
  };
  // The confirm button is the default; Escape cancels.
  for (const Case& c : {Case{"Return", "true"}, Case{"Escape", "false"}}) {
    p.send("dialog");
    bool answered = false;
    for (int i = 0; i < 20 && !answered; ++i) {
      std::this_thread::sleep_for(300ms);
      ChildProcess key({"xdotool", "search", "--sync", "--name", "^Update$", "windowfocus", "--sync", "key", c.keys},
                       {{"DISPLAY", x.display()}});
      key.wait(10s);
      answered = p.expect(std::string("dialog ") + c.answer, 1s).has_value();
    }
    EXPECT_TRUE(answered) << c.keys;
  }
}

// Before: both read as the user's "no", and a dialog destroyed from outside
// left the asking thread waiting for ever.
TEST(Dialogs, ADialogThatCannotBeShownOrGoesAwayUnansweredIsAnError) {
  Xvfb x;
  Sandbox sandbox;
  Probe p(x.display(), sandbox, {});
  ASSERT_TRUE(p.expect("ready"));
  p.send("dialog-on-main");
  EXPECT_EQ(p.expect("dialog "), "error a message dialog cannot be awaited on the main thread");

  p.send("dialog");
  ChildProcess shown({"xdotool", "search", "--sync", "--name", "^Update$"}, {{"DISPLAY", x.display()}});
  shown.wait(30s);
  p.send("dialog-destroy");
  EXPECT_EQ(p.expect("destroyed "), "1");
  EXPECT_EQ(p.expect("dialog ", 30s), "error the message dialog gave no answer");
  // The shell goes on: the next dialog is answered.
  p.send("dialog");
  std::optional<std::string> answer;
  for (int i = 0; i < 20 && !answer; ++i) {
    std::this_thread::sleep_for(300ms);
    ChildProcess key({"xdotool", "search", "--sync", "--name", "^Update$", "windowfocus", "--sync", "key", "Escape"},
                     {{"DISPLAY", x.display()}});
    key.wait(10s);
    answer = p.expect("dialog ", 1s);
  }
  EXPECT_EQ(answer, "false");
}

}  // namespace
}  // namespace lv::test
