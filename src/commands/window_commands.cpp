/*
 * Each command forwards to its window operation with the same arguments, adding no checks and
 * returning nothing to the page.
 */
#include "commands/window_commands.hpp"

#include "windows/window_operations.hpp"

namespace lv::commands {

void show_main(const desktop::AppHandle& app, const std::optional<std::string>& path) { show_main_window(app, path); }

void show_quick(const desktop::AppHandle& app) { show_quick_window(app); }

void hide_quick(const desktop::AppHandle& app) { hide_quick_window(app); }

}  // namespace lv::commands
