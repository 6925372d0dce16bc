// The update task inside the application: configuration from the updater
// facility's registration, the question through the dialog facility.
#include "updater/update_check_loop.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "desktop/fake/fake_shell.hpp"
#include "support/loopback_http_server.hpp"
#include "minisign_tool.hpp"

namespace lv::updater {
namespace {

// The locale is forced to English so the dialog texts match. The server offers 1.0.11, above the
// 1.0.10 seen in the user agent.
TEST(UpdateCheckLoop, AsksThroughTheDialogFacilityWithTheRegisteredConfiguration) {
  ::unsetenv("LANGUAGE");
  ::setenv("LC_ALL", "en_US.UTF-8", 1);
  test::MinisignKey key;
  test::LoopbackHttpServer server;
  server.answer("/desktop/windows/latest.json",
                {200, "OK", R"({"version":"1.0.11","url":"https://u/setup.exe","signature":"c2ln"})"});

  desktop::fake::Shell shell;
  desktop::AppBuilder builder;
  builder.facility(desktop::DialogConfig{});
  builder.facility(desktop::UpdaterConfig{});
  auto context = shell.context();
  // The updater reads its endpoint and key from this entry under "updater", not from the builder's
  // UpdaterConfig.
  context.facility_config["updater"] = {{"endpoints", {server.url("/desktop/windows/latest.json")}},
                                        {"pubkey", key.public_key_base64()},
                                        {"windows", {{"installMode", "passive"}}}};
  auto app = shell.build(std::move(builder), std::move(context));
  ASSERT_TRUE(app.ok()) << app.error().message;
  // The user declines, so only the manifest request reaches the server, which the count of one
  // checks below.
  shell.set_dialog_answer(false);
  shell.start();
  app->handle().spawn(update_check_loop(app->handle()));

  // The dialog is shown from the blocking pool; the main queue is not involved.
  for (int i = 0; i < 1000 && shell.dialogs().empty(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  ASSERT_FALSE(shell.dialogs().empty());
  const auto dialog = shell.dialogs().front();
  EXPECT_EQ(dialog.message, "Do you want to update and restart now?");
  EXPECT_EQ(dialog.title, "A new version of Larkvault is available");
  EXPECT_EQ(dialog.kind, desktop::DialogKind::info);
  EXPECT_EQ(dialog.ok_label, "Update and restart");
  EXPECT_EQ(dialog.cancel_label, "Later");
  const auto requests = server.requests();
  ASSERT_EQ(requests.size(), 1u);
  // The server lower-cases header names, hence "user-agent".
  EXPECT_EQ(requests[0].headers.at("user-agent"), "larkvault-updater/1.0.10");
  ::unsetenv("LC_ALL");
}

}  // namespace
}  // namespace lv::updater
