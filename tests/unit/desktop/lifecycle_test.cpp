/*
 * Tests the app's life cycle on the fake shell: when the setup hook runs and what its failure
 * does, the main-thread task queue and exit, window lookup and creation by label, close requests
 * routed to window hooks, and the tray with its menu.
 */
#include <gtest/gtest.h>

#include <thread>

#include "fake_app.hpp"

namespace lv::desktop {
namespace {

using test::FakeApp;

TEST(Lifecycle, SetupHookRunsOnceAtTheFirstEvent) {
  int runs = 0;
  fake::Shell shell;
  AppBuilder b;
  b.setup([&](const AppHandle&) -> Status {
    ++runs;
    return {};
  });
  ASSERT_TRUE(shell.build(std::move(b), shell.context()).ok());
  // Building does not run setup. The first start does, and a second start does not run it again.
  EXPECT_EQ(runs, 0);
  shell.start();
  shell.start();
  EXPECT_EQ(runs, 1);
}

TEST(Lifecycle, AFailingSetupHookEndsTheLoopWithCode101) {
  fake::Shell shell;
  AppBuilder b;
  b.setup([](const AppHandle&) -> Status { return make_error("no tray"); });
  ASSERT_TRUE(shell.build(std::move(b), shell.context()).ok());
  ::testing::internal::CaptureStderr();
  shell.start();
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Failed to setup app: no tray\n");
  // A setup error is printed with a fixed prefix, and the loop ends with exit code 101.
  EXPECT_EQ(shell.exit_code(), 101);
}

TEST(Lifecycle, MainThreadTasksRunInOrderUntilTheLoopEnds) {
  FakeApp f;
  std::vector<int> ran;
  ASSERT_TRUE(f.app->run_on_main_thread([&] { ran.push_back(1); }).ok());
  // Tasks queued from any thread run in queue order once the loop is pumped.
  std::thread([&] { ASSERT_TRUE(f.app->run_on_main_thread([&] { ran.push_back(2); }).ok()); }).join();
  EXPECT_TRUE(ran.empty());  // nothing runs before the loop gets to it
  f.shell->pump();
  EXPECT_EQ(ran, (std::vector<int>{1, 2}));

  ASSERT_TRUE(f.app->run_on_main_thread([&] { ran.push_back(3); }).ok());
  // exit records the code at once. Later queueing fails, and task 3, still queued, never runs when
  // the loop finishes.
  f.app->exit(7);
  EXPECT_EQ(f.shell->exit_code(), 7);
  auto late = f.app->run_on_main_thread([&] { ran.push_back(4); });
  ASSERT_FALSE(late.ok());
  EXPECT_EQ(late.error().message, "runtime error: failed to send message to the webview");
  EXPECT_EQ(f.shell->finish_loop(), 7);
  EXPECT_EQ(ran, (std::vector<int>{1, 2}));  // queued work is dropped at exit
}

TEST(Lifecycle, WindowsAreFoundByLabelAndLabelsAreUnique) {
  FakeApp f;
  EXPECT_TRUE(f.app->get_window("main").has_value());
  EXPECT_FALSE(f.app->get_window("Main").has_value());
  EXPECT_EQ(f.app->windows().size(), 2u);
  // A second window with an existing label is refused.
  EXPECT_FALSE(WindowBuilder(*f.app, "main", WebviewUrl::app("index.html")).build().ok());
  // The fake fails the build of third, and a failed build leaves no window under that label.
  f.shell->fail_window_build("third", "no display");
  auto third = WindowBuilder(*f.app, "third", WebviewUrl::app("index.html")).build();
  ASSERT_FALSE(third.ok());
  EXPECT_EQ(third.error().message, "no display");
  EXPECT_FALSE(f.app->get_window("third").has_value());
}

TEST(Lifecycle, CloseRequestsGoToTheWindowsHooks) {
  FakeApp f;
  auto main = *f.app->get_window("main");
  main.on_window_event([main](const WindowEvent& e) {
    if (e.kind == WindowEventKind::close_requested) {
      // The hook keeps main open and hides it. close_request reports true for main, whose hook
      // prevented the close, and false for quick, which has no hook.
      e.prevent_close();
      static_cast<void>(main.hide());
    }
  });
  EXPECT_TRUE(f.shell->close_request("main"));
  EXPECT_FALSE(f.shell->window("main").visible);
  EXPECT_FALSE(f.shell->close_request("quick"));
}

TEST(Lifecycle, TrayIsBuiltOnceWithItsMenu) {
  FakeApp f;
  auto open = make_menu_item("open", "Open", true);
  auto search = make_menu_item("search", "Search", true, "CmdOrCtrl+Alt+P");
  ASSERT_TRUE(open.ok() && search.ok());
  EXPECT_FALSE(make_menu_item("x", "X", true, "Ctrl+").ok());
  // A menu with the same item twice is refused, as is an item with a malformed accelerator.
  EXPECT_FALSE(make_menu({*open, Separator{}, *open}).ok());
  auto menu = make_menu({*open, *search, Separator{}});
  ASSERT_TRUE(menu.ok());
  std::vector<std::string> clicked;
  ASSERT_TRUE(TrayIconBuilder("larkvault")
                  .menu(*menu)
                  .show_menu_on_left_click(false)
                  .on_menu_event([&](const AppHandle&, const MenuEvent& e) { clicked.push_back(e.id); })
                  .build(*f.app)
                  .ok());
  // A second tray build for the same app is refused.
  EXPECT_FALSE(TrayIconBuilder("larkvault").build(*f.app).ok());
  f.shell->menu_click("search");
  EXPECT_EQ(clicked, std::vector<std::string>{"search"});
  EXPECT_FALSE(f.shell->tray()->menu_on_left_click);
}

}  // namespace
}  // namespace lv::desktop
