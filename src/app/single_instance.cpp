#include "app/single_instance.hpp"

#include "desktop/facilities.hpp"
#include "windows/window_operations.hpp"

namespace lv::app {

void single_instance_callback(const desktop::AppHandle& app, std::vector<std::string> args, std::string /*cwd*/) {
  // A sign-in return is handled (and may navigate the main window) before the show.
  if (auto* deep_link = app.try_state<desktop::DeepLink>()) deep_link->handle_cli_arguments(args);
  windows::show_main_window(app);
}

}  // namespace lv::app
