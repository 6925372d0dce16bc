// Opens a web or mail link from a page in the system's handler.
#pragma once

#include <string_view>

#include "base/result.hpp"

namespace lv::desktop {
class AppHandle;
}

namespace lv::commands {

// Only http, https and mailto URLs are opened, in their normalised form.
// Fails with the URL parser's text, "unsupported scheme", or the launch
// error text.
Status open_external(const desktop::AppHandle& app, std::string_view url);

}  // namespace lv::commands
