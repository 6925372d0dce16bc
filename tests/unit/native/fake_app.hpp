// A fake shell with the two windows and the launch-at-login facility, and a
// way to run a command's task to its end while the test's thread serves as
// the main thread.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "desktop/app_builder.hpp"
#include "desktop/facilities.hpp"
#include "desktop/fake/fake_shell.hpp"
#include "desktop/window_builder.hpp"
#include "support/task_runner.hpp"
#include "support/two_windows.hpp"

namespace lv::test {

struct FakeApp {
  std::unique_ptr<desktop::fake::Shell> shell = std::make_unique<desktop::fake::Shell>();
  std::optional<desktop::AppHandle> app;

  FakeApp() {
    desktop::AppBuilder builder;
    builder.facility(desktop::AutostartConfig{});
    auto started = start_two_windows(*shell, std::move(builder), start_page_windows(false));
    if (!started) throw std::runtime_error(started.error().message);
    app = shell->app();
  }

  void show(const char* label, bool visible) {
    shell->set_window(label, [visible](desktop::fake::FakeWindowState& w) { w.visible = visible; });
  }

  template <class T>
  T run(desktop::Task<T> task) {
    return std::move(*run_to_end(*shell, *app, std::move(task)));
  }
};

}  // namespace lv::test
