#include <windows.h>
#include <objbase.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "desktop/app_builder.hpp"
#include "desktop/core.hpp"
#include "desktop/win32/win32_backend.hpp"

namespace lv::desktop::win32 {
namespace {

struct Apartment {
  HRESULT result = E_FAIL;
  APTTYPE type = APTTYPE_CURRENT;
};

Apartment current_apartment() {
  Apartment a;
  APTTYPEQUALIFIER qualifier{};
  a.result = CoGetApartmentType(&a.type, &qualifier);
  return a;
}

// An application on the real Win32 backend with no windows and no page host.
Result<Application> windowless_app(AppBuilder builder, const std::string& identifier) {
  auto backend = Win32Backend::create([](PageHostSettings) { return std::unique_ptr<PageHost>(); });
  if (!backend) return backend.error();
  ShellContext context;
  context.identifier = identifier;
  context.gate = [](const GateCall&) -> Result<CommandTarget> { return make_error("refused"); };
  return detail::build_application(std::move(builder), std::move(context), std::move(*backend));
}

// The external opener's ShellExecuteExW runs on the main thread, inside the
// loop; no window is shown here, since Wine lends a thread with a shown
// window an apartment of its own.
TEST(MainThreadApartment, TheLoopRunsInASingleThreadedApartmentThatEndsWithIt) {
  ASSERT_EQ(current_apartment().result, CO_E_NOTINITIALIZED);
  Apartment in_loop;
  AppBuilder builder;
  builder.setup([&in_loop](const AppHandle& app) -> Status {
    in_loop = current_apartment();
    app.exit(0);
    return {};
  });
  auto application = windowless_app(std::move(builder), "ar.com.larkvault.desktop.apartment-test");
  ASSERT_TRUE(application) << application.error().message;
  EXPECT_EQ(application->run_return({}), 0);

  EXPECT_EQ(in_loop.result, S_OK);
  EXPECT_TRUE(in_loop.type == APTTYPE_MAINSTA || in_loop.type == APTTYPE_STA) << in_loop.type;
  EXPECT_EQ(current_apartment().result, CO_E_NOTINITIALIZED);
}

// A second launch's hand-over can reach the main thread's queue while the
// shell is still being built; it must find what the setup hook makes.
TEST(EventLoop, TheSetupHookRunsBeforeWhatWasPostedWhileTheShellWasBuilt) {
  std::vector<std::string> order;
  AppBuilder builder;
  builder.setup([&order](const AppHandle&) -> Status {
    order.push_back("setup");
    return {};
  });
  auto application = windowless_app(std::move(builder), "ar.com.larkvault.desktop.loop-start-test");
  ASSERT_TRUE(application) << application.error().message;
  const AppHandle app = application->handle();
  ASSERT_TRUE(app.run_on_main_thread([&order, app] {
    order.push_back("posted");
    app.exit(0);
  }));
  EXPECT_EQ(application->run_return({}), 0);
  EXPECT_EQ(order, (std::vector<std::string>{"setup", "posted"}));
}

}  // namespace
}  // namespace lv::desktop::win32
