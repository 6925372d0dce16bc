// The JSON value type of the face: event payloads and page-call answers.
#pragma once

#include <nlohmann/json.hpp>

namespace lv::desktop {
using Json = nlohmann::json;
}  // namespace lv::desktop
