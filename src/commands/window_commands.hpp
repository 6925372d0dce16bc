// Page commands that show and hide the two windows. They never fail towards
// the page: a missing window or a failed window operation changes nothing.
#pragma once

#include <optional>
#include <string>

namespace lv::desktop {
class AppHandle;
}

namespace lv::commands {

// Shows the main window, on `path` of the web application when it is one.
void show_main(const desktop::AppHandle& app, const std::optional<std::string>& path);
void show_quick(const desktop::AppHandle& app);
void hide_quick(const desktop::AppHandle& app);

}  // namespace lv::commands
