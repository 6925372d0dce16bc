// A fake shell with the two windows and the launch-at-login facility, and a
// way to run a command's task to its end while the test's thread serves as
// the main thread.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <optional>

#include "desktop/app_builder.hpp"
#include "desktop/facilities.hpp"
#include "desktop/fake/fake_shell.hpp"
#include "desktop/window_builder.hpp"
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
    std::optional<T> out;
    std::atomic<bool> done{false};
    app->spawn([](desktop::AppHandle a, desktop::Task<T> t, std::optional<T>& o,
                  std::atomic<bool>& d) -> desktop::Task<void> {
      o.emplace(co_await std::move(t));
      d.store(true);
      (void)a.run_on_main_thread([] {});  // wakes the pumping test thread
    }(*app, std::move(task), out, done));
    EXPECT_TRUE(shell->pump_until([&] { return done.load(); }));
    return std::move(*out);
  }
};

}  // namespace lv::test
