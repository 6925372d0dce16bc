// The program's two windows, "main" and "quick", over the fake shell: the one
// start-up the tests of windows, commands and native services share. A test
// brings the facilities and state it needs in its builder, and says how the
// windows are built: the program's own builders, or plain windows on the
// built-in start page.
#pragma once

#include <gtest/gtest.h>

#include <utility>

#include "base/result.hpp"
#include "desktop/app_builder.hpp"
#include "desktop/facilities.hpp"
#include "desktop/fake/fake_shell.hpp"
#include "desktop/image.hpp"
#include "desktop/window_builder.hpp"
#include "windows/window_operations.hpp"

namespace lv::test {

// The smallest icon a context can carry, for start-ups that need one (the tray).
inline desktop::Image one_pixel_icon() {
  desktop::Image image;
  image.width = 1;
  image.height = 1;
  image.rgba = {0, 0, 0, 255};
  return image;
}

// Builds the application from `builder` with `build_windows` as its setup
// hook and starts it: the loop's first event runs the hook.
inline Status start_two_windows(desktop::fake::Shell& shell, desktop::AppBuilder builder,
                                desktop::SetupHook build_windows) {
  builder.setup(std::move(build_windows));
  auto app = shell.build(std::move(builder), shell.context());
  if (!app) return app.error();
  shell.start();
  return {};
}

// Plain windows on the built-in start page: "quick" hidden, "main" as asked.
inline desktop::SetupHook start_page_windows(bool main_visible) {
  return [main_visible](const desktop::AppHandle& app) -> Status {
    auto main = desktop::WindowBuilder(app, "main", desktop::WebviewUrl::app("index.html")).visible(main_visible).build();
    if (!main) return main.error();
    auto quick = desktop::WindowBuilder(app, "quick", desktop::WebviewUrl::app("index.html")).visible(false).build();
    if (!quick) return quick.error();
    return {};
  };
}

// The windows as the program builds them, with their settings and page hooks.
inline Status program_windows(const desktop::AppHandle& app) {
  if (auto main = windows::build_main_window(app); !main) return main.error();
  if (auto quick = windows::build_quick_window(app); !quick) return quick.error();
  return {};
}

// The program's windows with the external opener, the operations of start-up
// forgotten.
class ProgramWindowsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    desktop::AppBuilder builder;
    builder.facility(desktop::OpenerConfig{});
    ASSERT_TRUE(start_two_windows(shell_, std::move(builder), program_windows).ok());
    shell_.clear_ops();
  }

  desktop::fake::Shell shell_;
};

}  // namespace lv::test
