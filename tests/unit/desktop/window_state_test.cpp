#include "desktop/window_state.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include "fake_app.hpp"

namespace lv::desktop {
namespace {

using detail::SavedWindowState;

std::string unique_dir(const std::string& name) {
  auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
  return (std::filesystem::temp_directory_path() / (name + "-" + std::to_string(stamp))).string();
}

TEST(WindowStateFile, RoundTripsAndSkipsMalformedEntries) {
  detail::WindowStates states{{"main", {{1200, 800}, {-10, 20}, true, false, true, false}}};
  auto json = detail::window_states_to_json(states);
  EXPECT_EQ(detail::window_states_from_json(json), states);

  json["broken"] = Json{{"width", "wide"}};
  json["negative"] = Json{{"width", -1}, {"height", 1}, {"x", 0}, {"y", 0}, {"maximized", false},
                          {"visible", true}, {"decorated", true}, {"fullscreen", false}};
  json["text"] = "x";
  EXPECT_EQ(detail::window_states_from_json(json), states);
  EXPECT_TRUE(detail::window_states_from_json(Json::array()).empty());
}


TEST(WindowState, SavedAtLoopEndAndRestoredExceptForDeniedWindows) {
  auto dir = unique_dir("lv-window-state");
  SavedWindowState main_state{{1000, 700}, {30, 40}, false, true, true, false};
  {
    fake::Shell shell;
    shell.set_config_dir(dir);
    AppBuilder b;
    b.facility(WindowStateConfig{{"quick"}});
    b.setup([](const AppHandle& a) -> Status {
      static_cast<void>(WindowBuilder(a, "main", WebviewUrl::app("index.html")).build());
      static_cast<void>(WindowBuilder(a, "quick", WebviewUrl::app("index.html")).visible(false).build());
      return {};
    });
    ASSERT_TRUE(shell.build(std::move(b), shell.context()).ok());
    shell.start();
    shell.set_window("main", [&](fake::FakeWindowState& w) { w.saved = main_state; });
    shell.set_window("quick", [&](fake::FakeWindowState& w) { w.saved.size = {1, 1}; });
    shell.app().exit(0);
    EXPECT_EQ(shell.finish_loop(), 0);
  }
  Json saved = detail::window_states_to_json(detail::read_window_states(dir + "/.window-state.json"));
  EXPECT_TRUE(saved.contains("main"));
  EXPECT_FALSE(saved.contains("quick"));

  // Next start: main gets its state back (and is shown, being saved visible).
  fake::Shell shell;
  shell.set_config_dir(dir);
  AppBuilder b;
  b.facility(WindowStateConfig{{"quick"}});
  ASSERT_TRUE(shell.build(std::move(b), shell.context()).ok());
  auto main = WindowBuilder(shell.app(), "main", WebviewUrl::app("index.html")).visible(false).build();
  auto quick = WindowBuilder(shell.app(), "quick", WebviewUrl::app("index.html")).visible(false).build();
  ASSERT_TRUE(main.ok() && quick.ok());
  EXPECT_EQ(shell.window("main").saved, main_state);
  EXPECT_TRUE(shell.window("main").visible);
  EXPECT_TRUE(shell.ops_of("quick").empty());
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
}

TEST(WindowState, RestoringNeverHidesAWindow) {
  auto dir = unique_dir("lv-window-state-hidden");
  std::filesystem::create_directories(dir);
  SavedWindowState hidden{{800, 600}, {0, 0}, false, false, true, false};
  ASSERT_TRUE(detail::write_window_states(dir + "/.window-state.json", {{"main", hidden}}).ok());
  fake::Shell shell;
  shell.set_config_dir(dir);
  AppBuilder b;
  b.facility(WindowStateConfig{{"quick"}});
  ASSERT_TRUE(shell.build(std::move(b), shell.context()).ok());
  ASSERT_TRUE(WindowBuilder(shell.app(), "main", WebviewUrl::app("index.html")).build().ok());
  EXPECT_TRUE(shell.window("main").visible);
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
}

}  // namespace
}  // namespace lv::desktop
