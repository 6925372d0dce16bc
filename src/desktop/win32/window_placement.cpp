/*
 * Converts Win32 monitor and placement data into the desktop layer's terms. read_monitor fills a
 * Monitor from GetMonitorInfoW and the monitor's effective DPI, and normal_place_on_screen shifts
 * a normal place given in workspace coordinates into screen coordinates.
 */
#include "desktop/win32/window_placement.hpp"

#include <shellscalingapi.h>

namespace lv::desktop::win32 {

std::optional<Monitor> read_monitor(HMONITOR handle) {
  MONITORINFO info{};
  info.cbSize = sizeof info;
  if (!handle || !GetMonitorInfoW(handle, &info)) return std::nullopt;
  UINT dpi_x = kDefaultDpi, dpi_y = kDefaultDpi;
  // Only the horizontal DPI is used. A failed or zero reading falls back to 96, which is scale 1.
  if (FAILED(GetDpiForMonitor(handle, MDT_EFFECTIVE_DPI, &dpi_x, &dpi_y)) || dpi_x == 0) dpi_x = kDefaultDpi;
  const RECT& m = info.rcMonitor;
  const RECT& w = info.rcWork;
  Monitor out;
  out.position = {m.left, m.top};
  out.size = {static_cast<std::uint32_t>(m.right - m.left), static_cast<std::uint32_t>(m.bottom - m.top)};
  out.work_area = {{w.left, w.top}, {static_cast<std::uint32_t>(w.right - w.left), static_cast<std::uint32_t>(w.bottom - w.top)}};
  out.scale_factor = static_cast<double>(dpi_x) / kDefaultDpi;
  return out;
}

RECT normal_place_on_screen(const WINDOWPLACEMENT& placement, bool tool_window, const MONITORINFO& monitor) {
  const RECT& r = placement.rcNormalPosition;
  if (tool_window) return r;
  const LONG dx = monitor.rcWork.left - monitor.rcMonitor.left;
  const LONG dy = monitor.rcWork.top - monitor.rcMonitor.top;
  // Example: a 48-pixel taskbar at the left gives dx 48, so a normal place with left 0 becomes
  // left 48 on screen.
  return {r.left + dx, r.top + dy, r.right + dx, r.bottom + dy};
}

}  // namespace lv::desktop::win32
