/*
 * Builds the application context from the built-in pages and turns it into the shell's context.
 * The test first checks what the context carries: identifier, product name, the three pages with
 * their media types and bytes, and the facility configuration. It then runs a table of calls
 * through the context's gate. Each row either expects a refusal with its exact message, or an
 * admission with a target kind and command name.
 */
#include "app/app_context.hpp"

#include <gtest/gtest.h>

#include "config/constants.hpp"
#include "config/pages.hpp"

namespace lv::app {
namespace {

using desktop::CallOrigin;
using desktop::GateCall;
using desktop::Json;

TEST(ShellContext, CarriesTheConfigurationAndDecidesCallsWithItsGrants) {
  auto app_context = build_app_context(BUILT_IN_PAGES);
  ASSERT_TRUE(app_context.ok());
  desktop::ShellContext ctx = shell_context(std::move(*app_context));
  EXPECT_EQ(ctx.identifier, APP_IDENTIFIER);
  EXPECT_EQ(ctx.product_name, "Larkvault");
  ASSERT_EQ(ctx.pages.size(), 3u);
  EXPECT_EQ(ctx.pages.at("/index.html").media_type, "text/html");
  EXPECT_EQ(ctx.pages.at("/icon.svg").media_type, "image/svg+xml");
  // The offline page must carry the same bytes the page table holds for that path, not a copy
  // built some other way.
  EXPECT_EQ(ctx.pages.at("/offline.html").bytes, *PageTable(BUILT_IN_PAGES).find("/offline.html"));
  EXPECT_EQ(ctx.facility_config["deep-link"]["desktop"]["schemes"], Json::array({"larkvault"}));
  EXPECT_TRUE(ctx.facility_config.contains("updater"));

  using K = CommandTarget::Kind;
  // A row with a null `refusal` expects admission; its `kind` and `target` default to an
  // application command with an empty name.
  struct Case {
    const char* command;
    const char* window;
    CallOrigin origin;
    const char* refusal;  // none: admitted, for `kind` and `target`
    K kind = K::Application;
    const char* target = "";
  };
  const std::string app_page = std::string(ORIGIN) + "/app/quick";
  // The rows show the gate's rules. Labels match by case, so "Main" is refused. A remote origin is
  // admitted only under ORIGIN, so "elsewhere.test" is refused. A "plugin:" command is a facility
  // call named by what follows the bar. Opener `open_url` is refused even from the local page.
  const Case cases[] = {
      {"show_main", "main", CallOrigin::local_page(), nullptr, K::Application, "show_main"},
      {"copy_secret", "quick", CallOrigin::remote(app_page), nullptr, K::Application, "copy_secret"},
      {"plugin:event|listen", "quick", CallOrigin::remote(std::string(ORIGIN) + "/"), nullptr, K::Facility, "listen"},
      {"show_main", "Main", CallOrigin::local_page(), "Command show_main not allowed by ACL"},
      {"show_main", "main", CallOrigin::remote("https://elsewhere.test/"), "Command show_main not allowed by ACL"},
      {"plugin:opener|open_url", "main", CallOrigin::local_page(), "Command plugin:opener|open_url not allowed by ACL"},
  };
  for (const auto& c : cases) {
    auto verdict = ctx.gate(GateCall{c.command, c.window, c.window, c.origin});
    if (c.refusal) {
      ASSERT_FALSE(verdict.ok()) << c.command << " " << c.window;
      EXPECT_EQ(verdict.error().message, c.refusal);
    } else {
      // gtest evaluates the streamed message only when the assertion fails, so `verdict.error()`
      // is read only on a verdict that is not ok.
      ASSERT_TRUE(verdict.ok()) << c.command << " " << c.window << ": " << verdict.error().message;
      EXPECT_EQ(verdict->kind, c.kind) << c.command;
      EXPECT_EQ(verdict->command, c.target) << c.command;
    }
  }
}

}  // namespace
}  // namespace lv::app
