/*
 * Metrics (48, 0) give a 48 x 32 size; only positive metrics are kept.
 */
#include "config/window_icon.hpp"

namespace lv {

IconSize icon_size_from_metrics(int width_metric, int height_metric) {
  auto pick = [](int metric) { return metric > 0 ? static_cast<std::uint32_t>(metric) : 32u; };
  return {pick(width_metric), pick(height_metric)};
}

}  // namespace lv
