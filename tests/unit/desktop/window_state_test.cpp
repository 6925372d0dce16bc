/*
 * Tests the window-state facility from end to end: the JSON form and file writing of each window's
 * saved size, position and flags, saving when the fake shell's loop ends, restoring when a window
 * is built, and fitting a saved state onto the monitors. unique_dir gives each test a fresh
 * folder, and build_keeping_state builds a fake app with the facility. kLeft, kRight and
 * monitor_at drive fit_window_state directly. The shell tests keep one order: build, start,
 * set_window to fake what a window reports, exit, finish_loop, and then read the file the loop's
 * end wrote.
 */
#include "desktop/window_state.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <filesystem>
#include <fstream>

#include "base/utf8_path.hpp"
#include "desktop/window_state_fit.hpp"

#include "fake_app.hpp"

namespace lv::desktop {
namespace {

using detail::SavedWindowState;

// The configuration folder lies under the user's profile, whose name may hold
// Spanish letters or letters no ANSI code page holds: the tests' folders do.
std::string unique_dir(const std::string& name) {
  // A steady-clock count makes each call's folder differ, so each pass of the failed-setup loop
  // starts without a file.
  auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
  return utf8_from_path(std::filesystem::temp_directory_path()) + "/" + name + "-Jos\u00E9-\u00F1-\u03A9-\u96EA-" +
         std::to_string(stamp);
}

// Builds `shell` with window state kept in `dir` ("quick" denied) and
// `setup`, if any, as its setup hook.
bool build_keeping_state(fake::Shell& shell, const std::string& dir, SetupHook setup = {}) {
  shell.set_config_dir(dir);
  AppBuilder b;
  b.facility(WindowStateConfig{{"quick"}});
  if (setup) b.setup(std::move(setup));
  // Only the build's result is returned; a failing setup hook does not fail it, and surfaces later
  // as finish_loop's exit code.
  return shell.build(std::move(b), shell.context()).ok();
}

TEST(WindowStateFile, RoundTripsAndSkipsMalformedEntries) {
  // Fields go size, position, maximized, visible, decorated, fullscreen; a negative x is kept.
  detail::WindowStates states{{"main", {{1200, 800}, {-10, 20}, true, false, true, false}}};
  auto json = detail::window_states_to_json(states);
  EXPECT_EQ(detail::window_states_from_json(json), states);

  // A width that is not a number drops only this entry.
  json["broken"] = Json{{"width", "wide"}};
  // Every key is present and typed, yet the negative width still drops the entry.
  json["negative"] = Json{{"width", -1}, {"height", 1}, {"x", 0}, {"y", 0}, {"maximized", false},
                          {"visible", true}, {"decorated", true}, {"fullscreen", false}};
  json["text"] = "x";
  // The good entry survives beside the three bad ones, so a bad entry never spoils the rest.
  EXPECT_EQ(detail::window_states_from_json(json), states);
  // A top level that is not an object reads as no states.
  EXPECT_TRUE(detail::window_states_from_json(Json::array()).empty());
}


#ifndef _WIN32
// A link planted where the file's temporary copy used to go is not written through.
TEST(WindowStateFile, WritingNeverFollowsALinkBesideTheFile) {
  auto dir = unique_dir("lv-window-state-link");
  std::filesystem::create_directories(dir);
  std::ofstream(dir + "/victim") << "keep";
  // The link takes the target's name plus .tmp and points at a file holding known text.
  std::filesystem::create_symlink(dir + "/victim", dir + "/.window-state.json.tmp");
  detail::WindowStates states{{"main", {{1200, 800}, {10, 20}, false, true, true, false}}};
  ASSERT_TRUE(detail::write_window_states(dir + "/.window-state.json", states).ok());
  EXPECT_EQ(detail::read_window_states(dir + "/.window-state.json"), states);
  std::ifstream victim(dir + "/victim");
  std::string kept;
  victim >> kept;
  // The linked file keeps its text, so the write did not go through the link.
  EXPECT_EQ(kept, "keep");
  std::error_code ec;
  std::filesystem::remove_all(path_from_utf8(dir), ec);
}
#endif

TEST(WindowState, SavedAtLoopEndAndRestoredExceptForDeniedWindows) {
  auto dir = unique_dir("lv-window-state");
  // The fourth field, visible, is true, which is what makes main shown on the next start.
  SavedWindowState main_state{{1000, 700}, {30, 40}, false, true, true, false};
  {
    fake::Shell shell;
    ASSERT_TRUE(build_keeping_state(shell, dir, [](const AppHandle& a) -> Status {
      static_cast<void>(WindowBuilder(a, "main", WebviewUrl::app("index.html")).build());
      static_cast<void>(WindowBuilder(a, "quick", WebviewUrl::app("index.html")).visible(false).build());
      return {};
    }));
    shell.start();
    // set_window fakes what each window reports; these values are what the loop's end saves.
    shell.set_window("main", [&](fake::FakeWindowState& w) { w.saved = main_state; });
    shell.set_window("quick", [&](fake::FakeWindowState& w) { w.saved.size = {1, 1}; });
    // exit(0) only asks; the state is saved when finish_loop runs the loop to its end.
    shell.app().exit(0);
    EXPECT_EQ(shell.finish_loop(), 0);
  }
  EXPECT_TRUE(std::filesystem::exists(path_from_utf8(dir) / ".window-state.json"));
  Json saved = detail::window_states_to_json(detail::read_window_states(dir + "/.window-state.json"));
  EXPECT_TRUE(saved.contains("main"));
  EXPECT_FALSE(saved.contains("quick"));

  // Next start: main gets its state back (and is shown, being saved visible).
  fake::Shell shell;
  ASSERT_TRUE(build_keeping_state(shell, dir));
  // Built hidden, main still ends visible because its saved state was visible.
  auto main = WindowBuilder(shell.app(), "main", WebviewUrl::app("index.html")).visible(false).build();
  auto quick = WindowBuilder(shell.app(), "quick", WebviewUrl::app("index.html")).visible(false).build();
  ASSERT_TRUE(main.ok() && quick.ok());
  EXPECT_EQ(shell.window("main").saved, main_state);
  EXPECT_TRUE(shell.window("main").visible);
  // Nothing at all, not even a resize, is applied to the denied window.
  EXPECT_TRUE(shell.ops_of("quick").empty());
  std::error_code ec;
  std::filesystem::remove_all(path_from_utf8(dir), ec);
}

TEST(WindowState, RestoringNeverHidesAWindow) {
  auto dir = unique_dir("lv-window-state-hidden");
  std::filesystem::create_directories(path_from_utf8(dir));
  // visible is false here; restoring must still leave the window shown.
  SavedWindowState hidden{{800, 600}, {0, 0}, false, false, true, false};
  ASSERT_TRUE(detail::write_window_states(dir + "/.window-state.json", {{"main", hidden}}).ok());
  fake::Shell shell;
  ASSERT_TRUE(build_keeping_state(shell, dir));
  ASSERT_TRUE(WindowBuilder(shell.app(), "main", WebviewUrl::app("index.html")).build().ok());
  EXPECT_TRUE(shell.window("main").visible);
  std::error_code ec;
  std::filesystem::remove_all(path_from_utf8(dir), ec);
}

TEST(WindowState, AStartUpThatFailsLeavesTheSavedStateAsItWas) {
  const SavedWindowState last_run{{1000, 700}, {30, 40}, false, true, true, false};
  // Once with no file and once with a file from a previous run; neither may change.
  for (const bool had_file : {false, true}) {
    auto dir = unique_dir("lv-window-state-failed-setup");
    const std::string file = dir + "/.window-state.json";
    if (had_file) {
      std::filesystem::create_directories(dir);
      ASSERT_TRUE(detail::write_window_states(file, {{"main", last_run}}).ok());
    }
    fake::Shell shell;
    // The main window is built, then the quick window fails.
    ASSERT_TRUE(build_keeping_state(shell, dir, [](const AppHandle& a) -> Status {
      static_cast<void>(WindowBuilder(a, "main", WebviewUrl::app("index.html")).build());
      // The hook fails after main exists, so main has a state the loop's end could save.
      return make_error("no quick window");
    }));
    ::testing::internal::CaptureStderr();
    shell.start();
    ::testing::internal::GetCapturedStderr();
    // main now reports a new state that must not reach the file.
    shell.set_window("main", [](fake::FakeWindowState& w) { w.saved = {{800, 600}, {5, 5}, false, true, true, false}; });
    EXPECT_EQ(shell.finish_loop(), 101);
    if (had_file) {
      EXPECT_EQ(detail::read_window_states(file), (detail::WindowStates{{"main", last_run}}));
    } else {
      EXPECT_FALSE(std::filesystem::exists(file));
    }
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
}

// A 1920 x 1080 monitor with a 32-pixel panel on top, and a 2560 x 1440 one
// at scale 2 on its right.
const Monitor kLeft{{0, 0}, {1920, 1080}, {{0, 32}, {1920, 1048}}, 1.0};
// kRight starts at x 1920, where kLeft ends, so the two abut; its work area is the whole monitor.
const Monitor kRight{{1920, 0}, {2560, 1440}, {{1920, 0}, {2560, 1440}}, 2.0};

// Uses the full bounds, not the work area, with right and bottom edges excluded: x 1919 is on
// kLeft, x 1920 on kRight.
std::optional<Monitor> monitor_at(PhysicalPoint p) {
  for (const Monitor& m : {kLeft, kRight}) {
    if (p.x >= m.position.x && p.y >= m.position.y && p.x < m.position.x + double(m.size.width) &&
        p.y < m.position.y + double(m.size.height))
      return m;
  }
  return std::nullopt;
}

// 64-bit parameters let cases pass INT32_MIN and UINT32_MAX as they are; only position and size
// are set.
SavedWindowState at(std::int64_t x, std::int64_t y, std::int64_t w, std::int64_t h) {
  SavedWindowState s;
  s.position = {static_cast<std::int32_t>(x), static_cast<std::int32_t>(y)};
  s.size = {static_cast<std::uint32_t>(w), static_cast<std::uint32_t>(h)};
  return s;
}

TEST(WindowStateFit, ARestoredWindowFitsAMonitorItCanBeReachedOn) {
  // 1200 x 800 is physical; the 900 x 600 minimum is logical and is multiplied by the monitor's
  // scale.
  const detail::BuiltSizes built{{1200, 800}, LogicalSize{900, 600}};
  struct Case {
    const char* what;
    SavedWindowState saved, restored;
  };
  // Worked numbers on kLeft: 1500 + 1000 passes 1920, so x = 920, and 500 + 700 passes the work
  // area's bottom 32 + 1048 = 1080, so y = 380. Centring 1200 x 800 gives x = (1920 - 1200) / 2 =
  // 360 and y = 32 + (1048 - 800) / 2 = 156. On kRight the minimum doubles to 1800 x 1200.
  const Case cases[] = {
      {"inside a work area: as saved", at(100, 100, 1000, 700), at(100, 100, 1000, 700)},
      {"on the second monitor: as saved", at(2000, 50, 2000, 1300), at(2000, 50, 2000, 1300)},
      {"larger than the monitor: its work area", at(0, 0, 70000, 70000), at(0, 32, 1920, 1048)},
      {"partly off the right edge: moved in", at(1500, 500, 1000, 700), at(920, 380, 1000, 700)},
      {"title bar under the panel: moved down", at(100, 0, 1000, 700), at(100, 32, 1000, 700)},
      {"smaller than the minimum: the minimum", at(10, 40, 100, 100), at(10, 40, 900, 600)},
      {"minimum at scale 2", at(2000, 50, 100, 100), at(2000, 50, 1800, 1200)},
      {"off every monitor: built size, centred", at(-5000, -5000, 1000, 700), at(360, 156, 1200, 800)},
      {"no size: built size, centred", at(100, 100, 0, 0), at(360, 156, 1200, 800)},
      {"at the ends of the number range", at(INT32_MAX, INT32_MAX, UINT32_MAX, UINT32_MAX), at(360, 156, 1200, 800)},
      {"at the other end", at(INT32_MIN, INT32_MIN, UINT32_MAX, UINT32_MAX), at(360, 156, 1200, 800)},
  };
  for (const auto& c : cases) {
    SavedWindowState saved = c.saved, restored = c.restored;
    saved.maximized = restored.maximized = true;  // the other kinds of state are kept
    // A state on no monitor comes back centred on kLeft, the monitor passed last.
    EXPECT_EQ(detail::fit_window_state(saved, built, monitor_at, kLeft), restored) << c.what;
  }
  // A minimum larger than the work area wins, from the work area's corner.
  EXPECT_EQ(detail::fit_window_state(at(0, 0, 5000, 5000), {{800, 600}, LogicalSize{4000, 3000}}, monitor_at, kLeft),
            at(0, 32, 4000, 3000));
  // Nothing to measure against: as saved.
  auto nowhere = [](PhysicalPoint) { return std::optional<Monitor>(); };
  // With no monitor found and none passed, even 70000 x 70000 is returned unchanged.
  EXPECT_EQ(detail::fit_window_state(at(0, 0, 70000, 70000), built, nowhere, std::nullopt), at(0, 0, 70000, 70000));
}

// An oversized or lost window from the file is restored usable, and what is
// written back at exit is usable too, even when the window reports otherwise.
TEST(WindowState, AnUnusableSavedStateIsNeitherRestoredNorWrittenBack) {
  auto dir = unique_dir("lv-window-state-absurd");
  std::filesystem::create_directories(path_from_utf8(dir));
  const std::string file = dir + "/.window-state.json";
  // The stored window spans x -69000 to 1000, so it reaches kLeft but is far larger than it.
  std::ofstream(path_from_utf8(file)) << R"({"main":{"width":70000,"height":70000,"x":-69000,"y":5,)"
                                         R"("maximized":false,"visible":true,"decorated":true,"fullscreen":false}})";
  fake::Shell shell;
  shell.set_monitors({kLeft, kRight});
  ASSERT_TRUE(build_keeping_state(shell, dir));
  ASSERT_TRUE(WindowBuilder(shell.app(), "main", WebviewUrl::app("index.html"))
                  .inner_size(1200, 800)
                  .min_inner_size(900, 600)
                  .build()
                  .ok());
  // The restored state is kLeft's work area, 1920 x 1048 at (0, 32).
  EXPECT_EQ(shell.window("main").saved.size, (PhysicalSize{1920, 1048}));
  EXPECT_EQ(shell.window("main").saved.position, (PhysicalPosition{0, 32}));

  shell.start();
  // At exit main reports a state left of every monitor; it is fitted again before it is written.
  shell.set_window("main", [](fake::FakeWindowState& w) { w.saved = at(INT32_MIN, 0, 40000, 30000); });
  shell.app().exit(0);
  EXPECT_EQ(shell.finish_loop(), 0);
  auto saved = detail::read_window_states(file);
  ASSERT_TRUE(saved.count("main"));
  EXPECT_EQ(saved["main"].size, (PhysicalSize{1200, 800}));  // built size, centred: off every monitor
  EXPECT_EQ(saved["main"].position, (PhysicalPosition{360, 156}));
  std::error_code ec;
  std::filesystem::remove_all(path_from_utf8(dir), ec);
}

}  // namespace
}  // namespace lv::desktop
