#include "desktop/win32/window_placement.hpp"

namespace lv::desktop::win32 {

RECT normal_place_on_screen(const WINDOWPLACEMENT& placement, bool tool_window, const MONITORINFO& monitor) {
  const RECT& r = placement.rcNormalPosition;
  if (tool_window) return r;
  const LONG dx = monitor.rcWork.left - monitor.rcMonitor.left;
  const LONG dy = monitor.rcWork.top - monitor.rcMonitor.top;
  return {r.left + dx, r.top + dy, r.right + dx, r.bottom + dy};
}

}  // namespace lv::desktop::win32
