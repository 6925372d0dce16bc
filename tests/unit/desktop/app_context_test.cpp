/*
 * Builds the app context from the built-in pages and turns it into a shell context, then checks
 * the configuration it carries and the gate's verdicts for a table of command, window and origin
 * cases.
 */
#include "desktop/app_context.hpp"

#include <gtest/gtest.h>

#include "config/constants.hpp"
#include "config/pages.hpp"

namespace lv::desktop {
namespace {

TEST(ShellContext, CarriesTheConfigurationAndDecidesCallsWithItsGrants) {
  auto app_context = build_app_context(BUILT_IN_PAGES);
  ASSERT_TRUE(app_context.ok());
  ShellContext ctx = shell_context(std::move(*app_context));
  EXPECT_EQ(ctx.identifier, APP_IDENTIFIER);
  EXPECT_EQ(ctx.product_name, "Larkvault");
  EXPECT_EQ(ctx.pages.size(), 3u);
  EXPECT_TRUE(ctx.pages.count("/index.html"));
  EXPECT_EQ(ctx.facility_config["deep-link"]["desktop"]["schemes"], Json::array({"larkvault"}));
  EXPECT_TRUE(ctx.facility_config.contains("updater"));

  struct Case {
    const char* command;
    const char* window;
    CallOrigin origin;
    const char* refusal;  // none: admitted
  };
  const std::string app_page = std::string(ORIGIN) + "/app/quick";
  // Window labels match case-sensitively, so Main is refused. A remote page is admitted only under
  // ORIGIN, and the opener command is refused even from a local page in main.
  const Case cases[] = {
      {"show_main", "main", CallOrigin::local_page(), nullptr},
      {"copy_secret", "quick", CallOrigin::remote(app_page), nullptr},
      {"plugin:event|listen", "quick", CallOrigin::remote(std::string(ORIGIN) + "/"), nullptr},
      {"show_main", "Main", CallOrigin::local_page(), "Command show_main not allowed by ACL"},
      {"show_main", "main", CallOrigin::remote("https://elsewhere.test/"), "Command show_main not allowed by ACL"},
      {"plugin:opener|open_url", "main", CallOrigin::local_page(), "Command plugin:opener|open_url not allowed by ACL"},
  };
  for (const auto& c : cases) {
    // The case's window label fills both the window and the webview fields of GateCall.
    auto verdict = ctx.gate(GateCall{c.command, c.window, c.window, c.origin});
    if (c.refusal) {
      ASSERT_FALSE(verdict.ok()) << c.command << " " << c.window;
      EXPECT_EQ(verdict.error().message, c.refusal);
    } else {
      // gtest evaluates the streamed message only when the expectation fails, so error() is never
      // read from an admitted verdict.
      EXPECT_TRUE(verdict.ok()) << c.command << " " << c.window << ": " << verdict.error().message;
    }
  }
}

}  // namespace
}  // namespace lv::desktop
