/*
 * Fits a saved window state to the monitors present now. It probes three points along the top
 * strip of the saved frame. If a monitor answers, the frame is shrunk and shifted into that
 * monitor's work area; otherwise the built size is centred on the fallback. The logical minimum is
 * converted to physical pixels by the chosen monitor's scale.
 */
#include "desktop/window_state_fit.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace lv::desktop::detail {
namespace {

// Where a window is grabbed to move it: a strip along the top of its frame.
constexpr std::int64_t kGripInset = 16;

struct Rect {
  std::int64_t x, y, width, height;
};

// A work area with a zero side falls back to the monitor's whole bounds.
Rect work_area_of(const Monitor& m) {
  const PhysicalRect& wa = m.work_area;
  if (wa.size.width > 0 && wa.size.height > 0) return {wa.position.x, wa.position.y, wa.size.width, wa.size.height};
  return {m.position.x, m.position.y, m.size.width, m.size.height};
}

double scale_of(const Monitor& m) {
  return std::isfinite(m.scale_factor) && m.scale_factor > 0 ? m.scale_factor : 1.0;
}

// Clamps to 0..1e6 and rounds up, so a 900 logical minimum at scale 1.25 becomes 1125 pixels.
std::int64_t physical(double logical, double scale) {
  return static_cast<std::int64_t>(std::ceil(std::clamp(logical, 0.0, 1e6) * scale));
}

// A side of the window: the wanted length, at least the minimum, at most the
// work area's (unless the minimum is larger: the minimum wins).
std::int64_t fit_length(std::int64_t wanted, std::int64_t minimum, std::int64_t available) {
  // A 70000-wide saved window on a 1920 work area with a 1350 minimum gets 1920; with a 2000
  // minimum it gets 2000.
  return std::max(std::min(wanted, available), std::max<std::int64_t>(minimum, 1));
}

// The start of a side inside the work area; a side longer than it starts at its start.
std::int64_t fit_start(std::int64_t wanted, std::int64_t length, std::int64_t area_start, std::int64_t area_length) {
  // For a 1920-wide area starting at 0, a 1200 window asked at 1000 starts at 720, and one asked
  // at -300 starts at 0.
  return std::max(area_start, std::min(wanted, area_start + area_length - length));
}

SavedWindowState placed(SavedWindowState state, std::int64_t x, std::int64_t y, std::int64_t width,
                        std::int64_t height) {
  // Values are clamped into the field ranges; the other saved fields, such as maximized, pass
  // through unchanged.
  const auto to_i32 = [](std::int64_t v) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX));
  };
  const auto to_u32 = [](std::int64_t v) {
    return static_cast<std::uint32_t>(std::clamp<std::int64_t>(v, 0, UINT32_MAX));
  };
  state.position = {to_i32(x), to_i32(y)};
  state.size = {to_u32(width), to_u32(height)};
  return state;
}

std::optional<Monitor> monitor_under_grip(const SavedWindowState& s, const MonitorAt& monitor_at) {
  const std::int64_t x = s.position.x, y = s.position.y, w = s.size.width;
  const std::int64_t grip_y = y + kGripInset;
  // Probes near the left end, the middle and the right end of the title strip, so a window partly
  // off screen is still found by whichever end lies on a monitor.
  for (std::int64_t grip_x : {x + kGripInset, x + w / 2, x + w - kGripInset}) {
    if (auto m = monitor_at({static_cast<double>(grip_x), static_cast<double>(grip_y)})) return m;
  }
  return std::nullopt;
}

}  // namespace

SavedWindowState fit_window_state(const SavedWindowState& saved, const BuiltSizes& built, const MonitorAt& monitor_at,
                                  const std::optional<Monitor>& fallback) {
  // A saved state with a zero side is never looked up and goes straight to the centred built size.
  auto home = saved.size.width > 0 && saved.size.height > 0 ? monitor_under_grip(saved, monitor_at) : std::nullopt;
  const std::optional<Monitor>& monitor = home ? home : fallback;
  if (!monitor) return saved;
  const Rect area = work_area_of(*monitor);
  const double scale = scale_of(*monitor);
  const LogicalSize min = built.min_inner_size.value_or(LogicalSize{});
  const std::int64_t min_w = physical(min.width, scale), min_h = physical(min.height, scale);

  if (home) {
    std::int64_t w = fit_length(saved.size.width, min_w, area.width);
    std::int64_t h = fit_length(saved.size.height, min_h, area.height);
    return placed(saved, fit_start(saved.position.x, w, area.x, area.width),
                  fit_start(saved.position.y, h, area.y, area.height), w, h);
  }
  std::int64_t w = fit_length(physical(built.inner_size.width, scale), min_w, area.width);
  std::int64_t h = fit_length(physical(built.inner_size.height, scale), min_h, area.height);
  // Centres the window in the work area; a window wider than the area, where the minimum won,
  // starts at its edge.
  const std::int64_t x = std::max(area.x, area.x + (area.width - w) / 2);
  const std::int64_t y = std::max(area.y, area.y + (area.height - h) / 2);
  return placed(saved, x, y, w, h);
}

}  // namespace lv::desktop::detail
