/*
 * Implements the public Window handle, the hook and page-listener bookkeeping of
 * detail::WindowCore, and WindowBuilder. Each Window operation forwards to the core's platform
 * backend with no work of its own, so threading and errors are the backend's. WindowCore guards
 * its hooks and listeners with one mutex. WindowBuilder only collects WindowSettings until build
 * asks the app's core to create the window.
 */
#include "desktop/window.hpp"

#include <algorithm>

#include "desktop/app.hpp"
#include "desktop/core.hpp"
#include "desktop/window_builder.hpp"

namespace lv::desktop {

Window::Window(std::shared_ptr<detail::WindowCore> core) : core_(std::move(core)) {}

const std::string& Window::label() const { return core_->label(); }
AppHandle Window::app() const { return AppHandle(core_->app()); }

Result<bool> Window::is_visible() const { return core_->backend().is_visible(); }
Status Window::show() const { return core_->backend().show(); }
Status Window::hide() const { return core_->backend().hide(); }
Status Window::unminimize() const { return core_->backend().unminimize(); }
Status Window::set_focus() const { return core_->backend().set_focus(); }
Status Window::set_position(LogicalPosition position) const { return core_->backend().set_position(position); }
Status Window::navigate(const std::string& url) const { return core_->backend().navigate(url); }
Status Window::eval(const std::string& script) const { return core_->backend().eval(script); }
Result<PhysicalPoint> Window::cursor_position() const { return core_->backend().cursor_position(); }
Result<std::optional<Monitor>> Window::monitor_from_point(double x, double y) const {
  return core_->backend().monitor_from_point(x, y);
}
Result<std::optional<Monitor>> Window::current_monitor() const { return core_->backend().current_monitor(); }
Result<NativeHandle> Window::native_handle() const { return core_->backend().native_handle(); }
void Window::on_window_event(WindowEventHook hook) const { core_->add_hook(std::move(hook)); }

namespace detail {

void WindowCore::add_hook(WindowEventHook hook) {
  std::lock_guard lock(mutex_);
  hooks_.push_back(std::move(hook));
}

// The hooks are swapped into a local declared before the lock, so they are destroyed after mutex_
// is released.
void WindowCore::clear_hooks() {
  std::vector<WindowEventHook> gone;
  std::lock_guard lock(mutex_);
  gone.swap(hooks_);
}

// Hooks run on a copy taken under the lock and are called outside it. A hook may therefore add
// hooks, which take effect from the next event, without blocking on mutex_. The result is read
// from the event after every hook has run.
bool WindowCore::dispatch_event(const WindowEvent& event) {
  std::vector<WindowEventHook> hooks;
  {
    std::lock_guard lock(mutex_);
    hooks = hooks_;  // a hook may add hooks
  }
  for (auto& hook : hooks) hook(event);
  return event.close_prevented();
}

// The id given is returned, so a caller can register and keep the id in one step.
EventId WindowCore::add_page_listener(std::string event, EventId id) {
  std::lock_guard lock(mutex_);
  page_listeners_.emplace(id, std::move(event));
  return id;
}

void WindowCore::remove_page_listener(EventId id) {
  std::lock_guard lock(mutex_);
  page_listeners_.erase(id);
}

void WindowCore::clear_page_listeners() {
  std::lock_guard lock(mutex_);
  page_listeners_.clear();
}

// Every listener is scanned. An event with no listeners gives an empty vector.
std::vector<EventId> WindowCore::page_listeners_of(const std::string& event) const {
  std::lock_guard lock(mutex_);
  std::vector<EventId> ids;
  for (const auto& [id, name] : page_listeners_)
    if (name == event) ids.push_back(id);
  return ids;
}

}  // namespace detail

// Every other setting keeps the default from WindowSettings until a setter changes it.
WindowBuilder::WindowBuilder(AppHandle app, std::string label, WebviewUrl url) : app_(std::move(app)) {
  settings_.label = std::move(label);
  settings_.url = std::move(url);
}

WindowBuilder& WindowBuilder::title(std::string title) {
  settings_.title = std::move(title);
  return *this;
}
WindowBuilder& WindowBuilder::inner_size(double width, double height) {
  settings_.inner_size = {width, height};
  return *this;
}
WindowBuilder& WindowBuilder::min_inner_size(double width, double height) {
  settings_.min_inner_size = LogicalSize{width, height};
  return *this;
}
WindowBuilder& WindowBuilder::resizable(bool on) {
  settings_.resizable = on;
  return *this;
}
WindowBuilder& WindowBuilder::decorations(bool on) {
  settings_.decorations = on;
  return *this;
}
WindowBuilder& WindowBuilder::always_on_top(bool on) {
  settings_.always_on_top = on;
  return *this;
}
WindowBuilder& WindowBuilder::skip_taskbar(bool on) {
  settings_.skip_taskbar = on;
  return *this;
}
WindowBuilder& WindowBuilder::visible_on_all_workspaces(bool on) {
  settings_.visible_on_all_workspaces = on;
  return *this;
}
WindowBuilder& WindowBuilder::visible(bool on) {
  settings_.visible = on;
  return *this;
}
// Scripts accumulate in call order; each call adds one and never replaces an earlier one.
WindowBuilder& WindowBuilder::initialization_script(std::string script) {
  settings_.initialization_scripts.push_back(std::move(script));
  return *this;
}
// Setting a hook again replaces the earlier one, as with the on_new_window and on_page_load
// setters below.
WindowBuilder& WindowBuilder::on_navigation(NavigationHook hook) {
  settings_.on_navigation = std::move(hook);
  return *this;
}
WindowBuilder& WindowBuilder::on_new_window(NewWindowHook hook) {
  settings_.on_new_window = std::move(hook);
  return *this;
}
WindowBuilder& WindowBuilder::on_page_load(PageLoadHook hook) {
  settings_.on_page_load = std::move(hook);
  return *this;
}

// The app's core makes the window from the collected settings and returns its handle or the error.
Result<Window> WindowBuilder::build() { return app_.core()->create_window(settings_); }

}  // namespace lv::desktop
