/*
 * Converts the per-label window-state map to and from JSON and loads or saves it as a file.
 * Reading never fails: a missing file, bad JSON or malformed entries only yield fewer states or
 * none. Writing goes through the atomic file helper.
 */
#include "desktop/window_state.hpp"

#include <cstdint>
#include <fstream>
#include <limits>
#include <sstream>

#include "base/atomic_file.hpp"
#include "base/utf8_path.hpp"

namespace lv::desktop::detail {

Json window_states_to_json(const WindowStates& states) {
  Json out = Json::object();
  for (const auto& [label, s] : states) {
    out[label] = Json{{"width", s.size.width},         {"height", s.size.height},   {"x", s.position.x},
                      {"y", s.position.y},             {"maximized", s.maximized}, {"visible", s.visible},
                      {"decorated", s.decorated},      {"fullscreen", s.fullscreen}};
  }
  return out;
}

namespace {
// Reads an integer field into `out` only if it is present, is a JSON integer and fits T's range.
// Otherwise `out` is left untouched and false stops the caller's chain; for an unsigned 32-bit
// field, -5 or 5000000000 fails.
template <class T>
bool read_int(const Json& j, const char* key, T& out) {
  auto it = j.find(key);
  if (it == j.end() || !it->is_number_integer()) return false;
  auto v = it->get<std::int64_t>();
  if (v < static_cast<std::int64_t>(std::numeric_limits<T>::min()) ||
      v > static_cast<std::int64_t>(std::numeric_limits<T>::max()))
    return false;
  out = static_cast<T>(v);
  return true;
}
bool read_bool(const Json& j, const char* key, bool& out) {
  auto it = j.find(key);
  if (it == j.end() || !it->is_boolean()) return false;
  out = it->get<bool>();
  return true;
}
}  // namespace

WindowStates window_states_from_json(const Json& json) {
  WindowStates out;
  if (!json.is_object()) return out;
  // An entry with any of its eight fields missing or of the wrong type is dropped whole, because
  // the && chain stops at the first failure.
  for (const auto& [label, j] : json.items()) {
    if (!j.is_object()) continue;
    SavedWindowState s;
    bool ok = read_int(j, "width", s.size.width) && read_int(j, "height", s.size.height) &&
              read_int(j, "x", s.position.x) && read_int(j, "y", s.position.y) &&
              read_bool(j, "maximized", s.maximized) && read_bool(j, "visible", s.visible) &&
              read_bool(j, "decorated", s.decorated) && read_bool(j, "fullscreen", s.fullscreen);
    if (ok) out.emplace(label, s);
  }
  return out;
}

WindowStates read_window_states(const std::string& path) {
  std::ifstream in(path_from_utf8(path), std::ios::binary);
  if (!in) return {};
  std::stringstream buffer;
  buffer << in.rdbuf();
  // Parses with exceptions off, so malformed text gives a discarded value instead of throwing.
  Json j = Json::parse(buffer.str(), nullptr, false);
  if (j.is_discarded()) return {};
  return window_states_from_json(j);
}

Status write_window_states(const std::string& path, const WindowStates& states) {
  return write_file_atomically(path, window_states_to_json(states).dump());
}

}  // namespace lv::desktop::detail
