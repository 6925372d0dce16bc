#include <windows.h>
#include <objbase.h>

#include <gtest/gtest.h>

#include <memory>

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

// The external opener's ShellExecuteExW runs on the main thread, inside the
// loop; no window is shown here, since Wine lends a thread with a shown
// window an apartment of its own.
TEST(MainThreadApartment, TheLoopRunsInASingleThreadedApartmentThatEndsWithIt) {
  ASSERT_EQ(current_apartment().result, CO_E_NOTINITIALIZED);
  auto backend = Win32Backend::create([](PageHostSettings) { return std::unique_ptr<PageHost>(); });
  ASSERT_TRUE(backend) << backend.error().message;
  Apartment in_loop;
  AppBuilder builder;
  builder.setup([&in_loop](const AppHandle& app) -> Status {
    in_loop = current_apartment();
    app.exit(0);
    return {};
  });
  ShellContext context;
  context.identifier = "ar.com.larkvault.desktop.apartment-test";
  context.gate = [](const GateCall&) -> Result<CommandTarget> { return make_error("refused"); };
  auto application = detail::build_application(std::move(builder), std::move(context), std::move(*backend));
  ASSERT_TRUE(application) << application.error().message;
  EXPECT_EQ(application->run_return({}), 0);

  EXPECT_EQ(in_loop.result, S_OK);
  EXPECT_TRUE(in_loop.type == APTTYPE_MAINSTA || in_loop.type == APTTYPE_STA) << in_loop.type;
  EXPECT_EQ(current_apartment().result, CO_E_NOTINITIALIZED);
}

}  // namespace
}  // namespace lv::desktop::win32
