/*
 * Builds the two windows and the script that hands the main window's page its origin. The main
 * window loads the bundled index.html; the quick window loads the origin's /app/quick page and
 * starts hidden, frameless, fixed in size and above other windows until something shows it. Both
 * get the navigation and page-load hooks, and only main gets the new-window hook. Each window's
 * event hook is attached only after a successful build, and it turns close requests into hiding.
 */
#include <cstdio>
#include <cstdlib>

#include "base/url.hpp"
#include "config/constants.hpp"
#include "desktop/window_builder.hpp"
#include "windows/navigation_policy.hpp"
#include "windows/window_operations.hpp"

namespace lv::windows {

// Only backslash and double quote are escaped, each by a leading backslash: for the origin a"b the
// literal reads "a\"b".
std::string origin_global_script(std::string_view origin) {
  std::string script = "window.__LARKVAULT_ORIGIN__ = \"";
  for (const char c : origin) {
    if (c == '\\' || c == '"') script += '\\';
    script += c;
  }
  script += "\";";
  return script;
}

Result<desktop::Window> build_main_window(const desktop::AppHandle& app) {
  auto window = desktop::WindowBuilder(app, kMainWindow, desktop::WebviewUrl::app("index.html"))
                    .title("Larkvault")
                    .inner_size(1200, 800)
                    .min_inner_size(900, 600)
                    .initialization_script(origin_global_script(ORIGIN))
                    .on_navigation(navigation_hook(app))
                    .on_new_window(new_window_hook(app))
                    .on_page_load(page_load_hook())
                    .build();
  // A failed build returns its error as it is, and no event hook is attached.
  if (!window) return window;
  // The hook holds the window's own handle: closing it only hides it.
  window->on_window_event([main = *window](const desktop::WindowEvent& event) {
    main_window_event_handler(main, event);
  });
  return window;
}

Result<desktop::Window> build_quick_window(const desktop::AppHandle& app) {
  // A URL that does not parse ends the whole process with code 101 instead of returning an error.
  const auto url = parse_url(std::string(ORIGIN) + "/app/quick");
  if (!url) {
    std::fputs("quick url\n", stderr);
    std::exit(101);
  }
  auto window = desktop::WindowBuilder(app, kQuickWindow, desktop::WebviewUrl::external(std::string(url->href())))
                    .title("Larkvault")
                    .inner_size(640, 420)
                    .resizable(false)
                    .visible(false)
                    .decorations(false)
                    .always_on_top(true)
                    .skip_taskbar(true)
                    .visible_on_all_workspaces(true)
                    .on_navigation(navigation_hook(app))
                    .on_page_load(page_load_hook())
                    .build();
  if (!window) return window;
  // The hook holds the app handle, not the window, so hiding looks the quick window up by label
  // each time.
  window->on_window_event([app](const desktop::WindowEvent& event) { quick_window_event_handler(app, event); });
  return window;
}

}  // namespace lv::windows
