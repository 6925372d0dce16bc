// larkvault's twin for the Wine tests: the program's own start-up (run and
// setup_app) over the Win32 shell, with the scripted page host in place of
// the one the program ships, and one window more, "stray", which no grant
// names. Built a second time as the update road's twin, whose update check
// goes to the test's loopback server (LV_TEST_UPDATE_ENDPOINT) and trusts
// the throwaway key the update fixtures are signed with. At its end it
// reports whether its tray icon is still in the notification area.
#include <windows.h>
#include <shellapi.h>

#include <cstdio>
#include <cstdlib>

#include "app/run.hpp"
#include "config/constants.hpp"
#include "desktop/window_builder.hpp"
#include "desktop/win32/win32_backend.hpp"
#include "scripted_page_host.hpp"
#ifdef LV_TEST_UPDATE_ENDPOINT
#include "update_road_key.hpp"
#endif

namespace lv::desktop {

Result<Application> AppBuilder::build(ShellContext context) && {
  SetupHook program_setup = std::move(setup_hook());
  setup([program_setup](const AppHandle& app) -> Status {
    if (auto s = program_setup(app); !s) return s;
    auto stray = WindowBuilder(app, "stray", WebviewUrl::external(std::string(ORIGIN) + "/app")).visible(false).build();
    if (!stray) return stray.error();
    return {};
  });
#ifdef LV_TEST_UPDATE_ENDPOINT
  auto& updater = context.facility_config["updater"];
  updater["endpoints"] = Json::array({LV_TEST_UPDATE_ENDPOINT});
  updater["pubkey"] = test::kUpdateFixturesPubkey;
#endif
  auto backend = win32::Win32Backend::create(&test::make_scripted_page_host);
  if (!backend) return backend.error();
  return detail::build_application(std::move(*this), std::move(context), std::move(*backend));
}

}  // namespace lv::desktop

namespace {

// The icon is the shell's hidden window's first; NIM_MODIFY changing nothing
// succeeds only while the icon is there.
void report_tray_icon_at_exit() {
  NOTIFYICONDATAW icon{};
  icon.cbSize = sizeof icon;
  icon.hWnd = FindWindowW(L"LarkvaultShell", nullptr);
  icon.uID = 1;
  const bool present = icon.hWnd && Shell_NotifyIconW(NIM_MODIFY, &icon);
  std::printf("{\"kind\":\"exit\",\"tray_icon\":%s}\n", present ? "true" : "false");
  std::fflush(stdout);
}

}  // namespace

int main() {
  std::atexit(report_tray_icon_at_exit);
  lv::app::app_main();
}
