// The program's command side over the fake shell: the opener, the managed
// sign-in state, the dispatcher, and the two windows ("main" shown, "quick"
// hidden), with the operations recorded from a clean start.
#pragma once

#include <gtest/gtest.h>

#include <ostream>

#include "app/dispatch_page_command.hpp"
#include "config/constants.hpp"
#include "desktop/app_builder.hpp"
#include "desktop/fake/fake_shell.hpp"
#include "desktop/window_builder.hpp"
#include "oauth/oauth_state.hpp"
#include "support/two_windows.hpp"

namespace lv::desktop::fake {
inline void PrintTo(const Answer& answer, std::ostream* out) {
  *out << (answer.ok ? "resolved " : "rejected ") << answer.value.dump();
}
inline void PrintTo(const WindowOp& op, std::ostream* out) { *out << op.window << " " << op.op << " " << op.text; }
}  // namespace lv::desktop::fake

namespace lv::test {

class CommandFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    desktop::AppBuilder builder;
    builder.facility(desktop::OpenerConfig{});
    builder.facility(desktop::AutostartConfig{});
    builder.manage<oauth::OAuthState>();
    builder.on_page_command(app::dispatch_page_command);
    auto started = test::start_two_windows(shell, std::move(builder), test::start_page_windows(true));
    ASSERT_TRUE(started.ok()) << started.error().message;
    shell.clear_ops();
  }

  desktop::fake::Answer call(const std::string& command, desktop::Payload payload = desktop::Json::object(),
                             const std::string& window = "main") {
    auto answer = shell.invoke(window, command, std::move(payload));
    EXPECT_TRUE(answer.has_value()) << command << " was not answered";
    return answer.value_or(desktop::fake::Answer{false, "no answer"});
  }

  oauth::OAuthState& state() { return shell.app().state<oauth::OAuthState>(); }

  desktop::fake::Shell shell;
};

inline desktop::fake::WindowOp op(std::string window, std::string name, std::string text = {}) {
  return {std::move(window), std::move(name), std::move(text), std::nullopt};
}

// What showing the main window does, after navigating it to `path` of the
// origin when one is given.
inline std::vector<desktop::fake::WindowOp> main_shown(const std::optional<std::string>& path = std::nullopt) {
  std::vector<desktop::fake::WindowOp> ops;
  if (path) ops.push_back(op("main", "navigate", std::string(ORIGIN) + *path));
  for (const char* name : {"unminimize", "show", "set_focus"}) ops.push_back(op("main", name));
  return ops;
}

inline desktop::fake::Answer ok(desktop::Json value = nullptr) { return {true, std::move(value)}; }
inline desktop::fake::Answer rejected(std::string text) { return {false, desktop::Json(std::move(text))}; }

}  // namespace lv::test
