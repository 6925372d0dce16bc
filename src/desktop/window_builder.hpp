// Builds a window with its webview. Build on the main thread (the setup hook,
// an event handler).
//
//   auto w = WindowBuilder(app, "main", WebviewUrl::app("index.html"))
//                .title("Larkvault").inner_size(1200, 800).min_inner_size(900, 600)
//                .initialization_script("window.x = 1;")
//                .on_navigation([](const std::string& url) { return true; })
//                .build();
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/result.hpp"
#include "desktop/app.hpp"
#include "desktop/geometry.hpp"
#include "desktop/window.hpp"

namespace lv::desktop {

// The first page: a built-in page of the shell's local origin ("index.html",
// resolved against it) or an external URL.
struct WebviewUrl {
  enum class Kind { app, external };
  Kind kind = Kind::app;
  std::string value;
  static WebviewUrl app(std::string path) { return {Kind::app, std::move(path)}; }
  static WebviewUrl external(std::string url) { return {Kind::external, std::move(url)}; }
};

enum class PageLoadPhase { started, finished };
enum class NewWindowResponse { allow, deny };  // allow: the shell opens its default popup window

struct NewWindowFeatures {
  std::optional<LogicalSize> size;
  std::optional<LogicalPosition> position;
};

// Hooks get the URL's text as the webview reports it (a serialised URL).
// Before a top-level navigation: true lets it proceed.
using NavigationHook = std::function<bool(const std::string& url)>;
// A page asks for a new window (window.open, a target="_blank" link).
using NewWindowHook = std::function<NewWindowResponse(const std::string& url, const NewWindowFeatures& features)>;
// A top-level load started or finished. At the start, `url` is the page about to load.
using PageLoadHook = std::function<void(const Window& webview, const std::string& url, PageLoadPhase phase)>;

struct WindowSettings {
  std::string label;
  WebviewUrl url;
  std::string title;
  LogicalSize inner_size{800, 600};
  std::optional<LogicalSize> min_inner_size;
  bool resizable = true;
  bool decorations = true;
  bool always_on_top = false;
  bool skip_taskbar = false;
  bool visible_on_all_workspaces = false;
  bool visible = true;
  std::vector<std::string> initialization_scripts;  // top frame, before the page's scripts
  NavigationHook on_navigation;
  NewWindowHook on_new_window;  // none: the shell's default handling (deny)
  PageLoadHook on_page_load;
};

class WindowBuilder {
 public:
  WindowBuilder(AppHandle app, std::string label, WebviewUrl url);

  WindowBuilder& title(std::string title);
  WindowBuilder& inner_size(double width, double height);
  WindowBuilder& min_inner_size(double width, double height);
  WindowBuilder& resizable(bool on);
  WindowBuilder& decorations(bool on);
  WindowBuilder& always_on_top(bool on);
  WindowBuilder& skip_taskbar(bool on);
  WindowBuilder& visible_on_all_workspaces(bool on);
  WindowBuilder& visible(bool on);
  // Runs in the top frame of every document the window loads, before the
  // page's own scripts; never in frames.
  WindowBuilder& initialization_script(std::string script);
  WindowBuilder& on_navigation(NavigationHook hook);
  WindowBuilder& on_new_window(NewWindowHook hook);
  WindowBuilder& on_page_load(PageLoadHook hook);

  // Fails for a label already in use, an empty label, or a platform failure.
  Result<Window> build();

  const WindowSettings& settings() const { return settings_; }

 private:
  AppHandle app_;
  WindowSettings settings_;
};

}  // namespace lv::desktop
