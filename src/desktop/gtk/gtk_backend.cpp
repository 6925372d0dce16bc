/*
 * Starts GTK on X11, builds the application on it and runs the GLib main loop for the shell core.
 * Tasks posted from other threads wake the loop through a one-shot idle source that drains the
 * main-thread queue. The first loop iteration runs the core's start hook, and quitting can be
 * requested from any thread. Facility setup stores each facility object in the core's state store.
 * `create` must succeed first, and it fails when no X11 display opens.
 */
#include "desktop/gtk/gtk_backend.hpp"

#include <gtk/gtk.h>

#include <cstdlib>

#include "desktop/gtk/facilities_gtk.hpp"
#include "desktop/gtk/gtk_window.hpp"
#include "desktop/gtk/tray_gtk.hpp"
#include "desktop/gtk/xdg.hpp"

namespace lv::desktop {

// The backend, and with it GTK, is started before the local scheme and page languages are
// registered, and both are in place before `build_application` receives the backend. A display
// failure returns before either is registered.
Result<Application> AppBuilder::build(ShellContext context) && {
  auto backend = gtk::GtkBackend::create();
  if (!backend) return backend.error();
  gtk::register_local_scheme(context.pages);
  gtk::set_page_languages(context.page_languages);
  return detail::build_application(std::move(*this), std::move(context), std::move(*backend));
}

namespace gtk {

Result<std::unique_ptr<GtkBackend>> GtkBackend::create() {
  // No accessibility bus in a desktop shell that has no use for it.
  setenv("NO_AT_BRIDGE", "1", 0);
  // Shortcuts, the tray, window moves and the clipboard here are X11.
  gdk_set_allowed_backends("x11");
  // The backend restriction only applies if it is set before GTK initialises. The `setenv` above
  // passes 0, so a `NO_AT_BRIDGE` already in the environment is kept. Null argc/argv means no GTK
  // command-line options are parsed.
  if (!gtk_init_check(nullptr, nullptr)) return make_error("cannot open an X11 display");
  return std::unique_ptr<GtkBackend>(new GtkBackend());
}

GtkBackend::GtkBackend()
    : PlatformBackend(detail::MainThreadQueue::Wake::once_per_drain, [this] {
        g_idle_add_full(
            G_PRIORITY_DEFAULT,
            [](gpointer self) -> gboolean {
              static_cast<GtkBackend*>(self)->main_thread().drain();
              return G_SOURCE_REMOVE;
            },
            this, nullptr);
        return true;
      }) {}

GtkBackend::~GtkBackend() = default;

Result<std::shared_ptr<detail::WindowBackend>> GtkBackend::create_window(const WindowSettings& settings,
                                                                         const Window& window) {
  return main_thread_only("windows are", [&] { return GtkWindowBackend::create(*this, settings, window); });
}

Status GtkBackend::create_tray(TraySettings settings) {
  return build_tray(tray_, *this, std::move(settings));
}

// Every alternative stores a facility in the core's states except single instance. A config
// matching no branch succeeds without doing anything. The opener flag only affects windows built
// after this call, because `build_widgets` reads it.
Status GtkBackend::setup_facility(const FacilityConfig& config) {
  auto& states = core_->states();
  const auto& ctx = core_->context();
  if (const auto* si = std::get_if<SingleInstanceConfig>(&config)) {
    return setup_single_instance(*this, ctx.identifier, si->callback);
  }
  if (std::holds_alternative<OpenerConfig>(config)) {
    states.put<Opener>(make_opener());
    opener_script_ = true;
    return {};
  }
  if (std::holds_alternative<DialogConfig>(config)) {
    states.put<Dialogs>(make_dialogs(*this));
    return {};
  }
  if (const auto* a = std::get_if<AutostartConfig>(&config)) {
    states.put<Autostart>(make_autostart(*a, ctx.product_name));
    return {};
  }
  if (const auto* gs = std::get_if<GlobalShortcutConfig>(&config)) {
    auto shortcuts = make_global_shortcut(*this, gs->handler);
    if (!shortcuts) return shortcuts.error();
    states.put<GlobalShortcut>(*shortcuts);
    return {};
  }
  return {};
}

// `G_PRIORITY_HIGH` makes `loop_started` run before any default-priority drain source already
// queued.
int GtkBackend::run_loop() {
  // The loop's first event runs the setup hook.
  g_idle_add_full(
      G_PRIORITY_HIGH,
      [](gpointer self) -> gboolean {
        static_cast<GtkBackend*>(self)->core().loop_started();
        return G_SOURCE_REMOVE;
      },
      this, nullptr);
  if (!exit_requested_) gtk_main();
  main_thread_.end();
  return core_->exit_code();
}

// The flag is set first, so a `run_loop` that has not yet entered `gtk_main` skips it. The
// `gtk_main_level` check avoids calling `gtk_main_quit` when no loop is running.
void GtkBackend::quit_loop() {
  exit_requested_ = true;
  if (on_main_thread()) {
    if (gtk_main_level() > 0) gtk_main_quit();
    return;
  }
  static_cast<void>(post([] {
    if (gtk_main_level() > 0) gtk_main_quit();
  }));
}

// For example, a config home of `~/.config` and an identifier of `org.example` give
// `~/.config/org.example`.
std::string GtkBackend::config_dir() { return xdg_config_home() + "/" + core_->context().identifier; }

}  // namespace gtk
}  // namespace lv::desktop
