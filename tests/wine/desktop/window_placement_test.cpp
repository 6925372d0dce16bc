#include "desktop/win32/window_placement.hpp"

#include <gtest/gtest.h>

#include <cstdint>

namespace lv::desktop::win32 {
namespace {

// Wine's work area is always its whole screen; these are the layouts of real
// machines, where the taskbar takes a strip of a monitor.
TEST(WindowPlacement, NormalPlaceIsShiftedByTheTaskbarAtTheTopOrLeftOfItsMonitor) {
  struct Case {
    const char* what;
    RECT monitor, work;
    bool tool_window;
    RECT normal;  // what GetWindowPlacement gives
    RECT on_screen;
  };
  const Case cases[] = {
      {"taskbar at the bottom", {0, 0, 1920, 1080}, {0, 0, 1920, 1040}, false, {100, 60, 1300, 860},
       {100, 60, 1300, 860}},
      {"taskbar at the right", {0, 0, 1920, 1080}, {0, 0, 1860, 1080}, false, {100, 60, 1300, 860},
       {100, 60, 1300, 860}},
      {"taskbar at the top", {0, 0, 1920, 1080}, {0, 40, 1920, 1080}, false, {100, 60, 1300, 860},
       {100, 100, 1300, 900}},
      {"taskbar at the left", {0, 0, 1920, 1080}, {60, 0, 1920, 1080}, false, {100, 60, 1300, 860},
       {160, 60, 1360, 860}},
      {"second monitor, taskbar at its top", {1920, -200, 4480, 1240}, {1920, -160, 4480, 1240}, false,
       {2020, -100, 3220, 700}, {2020, -60, 3220, 740}},
      {"monitor left of the primary, taskbar at its left", {-1280, 0, 0, 1024}, {-1220, 0, 0, 1024}, false,
       {-1180, 60, -380, 660}, {-1120, 60, -320, 660}},
      {"tool window: already on the screen", {0, 0, 1920, 1080}, {60, 40, 1920, 1080}, true, {100, 60, 1300, 860},
       {100, 60, 1300, 860}},
  };
  for (const auto& c : cases) {
    WINDOWPLACEMENT placement{};
    placement.length = sizeof placement;
    placement.showCmd = SW_SHOWMAXIMIZED;
    placement.rcNormalPosition = c.normal;
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    monitor.rcMonitor = c.monitor;
    monitor.rcWork = c.work;
    const RECT got = normal_place_on_screen(placement, c.tool_window, monitor);
    EXPECT_TRUE(EqualRect(&got, &c.on_screen))
        << c.what << ": " << got.left << "," << got.top << "," << got.right << "," << got.bottom;
  }
}

// A lookup that named a monitor Windows then can't describe (stale after a
// display change) must not become a monitor of no size at 0,0: the quick
// window would be placed half off the screen by it.
TEST(ReadMonitor, IsNoneForAHandleThatNamesNoMonitorAndTheScreenForThePrimary) {
  EXPECT_FALSE(read_monitor(nullptr));
  EXPECT_FALSE(read_monitor(reinterpret_cast<HMONITOR>(static_cast<std::uintptr_t>(0x7777))));

  const auto primary = read_monitor(MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY));
  ASSERT_TRUE(primary);
  EXPECT_EQ(primary->position, (PhysicalPosition{0, 0}));
  EXPECT_EQ(primary->size, (PhysicalSize{static_cast<std::uint32_t>(GetSystemMetrics(SM_CXSCREEN)),
                                         static_cast<std::uint32_t>(GetSystemMetrics(SM_CYSCREEN))}));
  EXPECT_GT(primary->work_area.size.width, 0u);
  EXPECT_GT(primary->scale_factor, 0.0);
}

}  // namespace
}  // namespace lv::desktop::win32
