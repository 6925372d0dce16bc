/*
 * Tests events through the fake shell. Pages subscribe through the event facility's listen command
 * and the app through listen, and emit or emit_to fans a payload out to app listeners and to the
 * ids of listening pages, grouped by window. The fake records page deliveries and every emit for
 * inspection.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "fake_app.hpp"

namespace lv::desktop {
namespace {

using test::FakeApp;

// Invokes the listen command from that window and returns the listener id the call resolves with.
EventId page_listen(fake::Shell& shell, const std::string& window, const std::string& event) {
  auto a = shell.invoke(window, "plugin:event|listen", Json{{"event", event}});
  EXPECT_TRUE(a && a->ok);
  return a->value.get<EventId>();
}

TEST(Events, EmitReachesAppListenersAndListeningPages) {
  FakeApp f;
  auto main_id = page_listen(*f.shell, "main", "lock-vault");
  auto quick_id = page_listen(*f.shell, "quick", "lock-vault");
  page_listen(*f.shell, "quick", "other");

  std::vector<Json> heard;
  ASSERT_TRUE(f.app->listen("lock-vault", [&](const Event& e) { heard.push_back(e.payload); }).ok());
  ASSERT_TRUE(f.app->emit("lock-vault", nullptr).ok());
  EXPECT_EQ(heard, std::vector<Json>{nullptr});  // ran before emit returned

  // There is one delivery per window with matching listeners, each carrying only that window's
  // ids. Quick's listener for the other event gets nothing.
  auto d = f.shell->page_deliveries();
  ASSERT_EQ(d.size(), 2u);
  EXPECT_EQ(d[0].window, "main");
  EXPECT_EQ(d[0].listener_ids, std::vector<EventId>{main_id});
  EXPECT_EQ(d[1].window, "quick");
  EXPECT_EQ(d[1].listener_ids, std::vector<EventId>{quick_id});
  EXPECT_EQ(f.shell->emits(), (std::vector<fake::EmitRecord>{{"lock-vault", std::nullopt, nullptr}}));
}

TEST(Events, EmitToReachesOnlyTheTargetsPages) {
  FakeApp f;
  page_listen(*f.shell, "main", "quick-shown");
  auto quick_id = page_listen(*f.shell, "quick", "quick-shown");
  int app_heard = 0;
  ASSERT_TRUE(f.app->listen("quick-shown", [&](const Event&) { ++app_heard; }).ok());

  // emit_to reaches only pages in the named target and, as app_heard stays 0, no app listeners.
  ASSERT_TRUE(f.app->emit_to("quick", "quick-shown", nullptr).ok());
  auto d = f.shell->page_deliveries();
  ASSERT_EQ(d.size(), 1u);
  EXPECT_EQ(d[0].window, "quick");
  EXPECT_EQ(d[0].listener_ids, std::vector<EventId>{quick_id});
  EXPECT_EQ(app_heard, 0);
}

TEST(Events, PagesEmitThroughTheEventFacility) {
  FakeApp f;
  page_listen(*f.shell, "quick", "ping");
  Json heard;
  ASSERT_TRUE(f.app->listen("ping", [&](const Event& e) { heard = e.payload; }).ok());
  // A page's emit reaches app listeners with its payload and reaches quick, the one page listening
  // for ping.
  EXPECT_TRUE(f.shell->invoke("main", "plugin:event|emit", Json{{"event", "ping"}, {"payload", {1, 2}}})->ok);
  EXPECT_EQ(heard, (Json{1, 2}));
  EXPECT_EQ(f.shell->page_deliveries().size(), 1u);

  EXPECT_TRUE(f.shell->invoke("main", "plugin:event|emit_to", Json{{"target", "main"}, {"event", "ping"}})->ok);
  EXPECT_EQ(f.shell->page_deliveries().size(), 1u);  // main has no listener
  EXPECT_EQ(f.shell->emits().back(), (fake::EmitRecord{"ping", "main", nullptr}));
}

TEST(Events, UnlistenAndANewDocumentStopDeliveries) {
  FakeApp f;
  auto id = page_listen(*f.shell, "main", "e");
  EXPECT_TRUE(f.shell->invoke("main", "plugin:event|unlisten", Json{{"event", "e"}, {"eventId", id}})->ok);
  page_listen(*f.shell, "quick", "e");
  // A page load starting in quick drops that page's listeners.
  f.shell->page_load("quick", "https://x.test/next", PageLoadPhase::started);
  int app_heard = 0;
  auto app_id = f.app->listen("e", [&](const Event&) { ++app_heard; });
  ASSERT_TRUE(app_id.ok());
  f.app->unlisten(*app_id);

  ASSERT_TRUE(f.app->emit("e", 1).ok());
  // Nothing is delivered: main unlistened, quick started a new document, and the app listener was
  // removed.
  EXPECT_TRUE(f.shell->page_deliveries().empty());
  EXPECT_EQ(app_heard, 0);
}

TEST(Events, EventNamesAreChecked) {
  FakeApp f;
  for (const char* bad : {"", "has space", "semi;colon", "dot.ted"}) {
    EXPECT_FALSE(f.app->emit(bad, nullptr).ok()) << bad;
    EXPECT_FALSE(f.app->listen(bad, [](const Event&) {}).ok()) << bad;
  }
  // Slashes, a colon and a hyphen are allowed in names, as the deep-link event needs them.
  EXPECT_TRUE(f.app->emit("deep-link://new-url", Json::array()).ok());
}

TEST(Events, EmitFromAnotherThreadRunsListenersThere) {
  FakeApp f;
  std::atomic<bool> on_emitter{false};
  std::thread::id emitter;
  // The flag records whether the listener ran on the thread that emitted; emitter is set inside
  // that thread before it emits.
  ASSERT_TRUE(f.app->listen("lock-vault", [&](const Event&) { on_emitter = std::this_thread::get_id() == emitter; }).ok());
  std::thread t([&] {
    emitter = std::this_thread::get_id();
    static_cast<void>(f.app->emit("lock-vault", nullptr));
  });
  t.join();
  EXPECT_TRUE(on_emitter);
}

}  // namespace
}  // namespace lv::desktop
