// The lock watcher on D-Bus: logind's Lock signal for our session (the session
// lock), its PrepareForSleep(true) (about to suspend), and the screen saver's
// ActiveChanged(true), which stands for the display turning off. Its own
// thread runs its own GLib main context, where the signals are delivered.
#include <gio/gio.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "native/lock_watcher.hpp"
#include "native/lock_watcher_thread.hpp"

namespace lv::native {
namespace {

constexpr const char* kLogin = "org.freedesktop.login1";
constexpr const char* kLoginPath = "/org/freedesktop/login1";
constexpr const char* kLoginManager = "org.freedesktop.login1.Manager";
constexpr const char* kLoginSession = "org.freedesktop.login1.Session";
// Each screen saver's service owns the name of its interface.
constexpr const char* kScreenSavers[] = {"org.freedesktop.ScreenSaver", "org.gnome.ScreenSaver"};

void write_line(const std::string& line) {
  std::fprintf(stderr, "%s\n", line.c_str());
  std::fflush(stderr);
}

// logind's object for this process's session; "" when logind did not say.
// Written before the watcher's loop runs, read by its handlers.
std::string own_session;

// Every trigger emits; nothing is merged.
void on_lock(GDBusConnection*, const gchar*, const gchar* path, const gchar*, const gchar*, GVariant*, gpointer) {
  if (!own_session.empty() && own_session == path) emit_lock_vault();
}

// PrepareForSleep(true) and ActiveChanged(true): only the true edge locks.
void on_true(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*, GVariant* parameters,
             gpointer) {
  if (g_variant_is_of_type(parameters, G_VARIANT_TYPE("(b)"))) {
    gboolean value = FALSE;
    g_variant_get(parameters, "(b)", &value);
    if (value) emit_lock_vault();
  }
}

// logind's object for the session this process belongs to, or "".
std::string own_session_path(GDBusConnection* system) {
  const auto ask = [system](const char* method, GVariant* arguments) -> std::string {
    GVariant* reply = g_dbus_connection_call_sync(system, kLogin, kLoginPath, kLoginManager, method, arguments,
                                                  G_VARIANT_TYPE("(o)"), G_DBUS_CALL_FLAGS_NONE, 5000, nullptr,
                                                  nullptr);
    if (reply == nullptr) return {};
    const gchar* path = nullptr;
    g_variant_get(reply, "(&o)", &path);
    std::string out = path;
    g_variant_unref(reply);
    return out;
  };
  std::string path = ask("GetSessionByPID", g_variant_new("(u)", static_cast<guint32>(getpid())));
  if (path.empty()) {
    if (const char* id = std::getenv("XDG_SESSION_ID"); id != nullptr && *id != '\0') {
      path = ask("GetSession", g_variant_new("(s)", id));
    }
  }
  return path;
}

}  // namespace

void lock_watcher_thread() {
  GMainContext* context = g_main_context_new();
  // Signals are delivered in the context that is the thread default when
  // they are subscribed: this thread's own.
  g_main_context_push_thread_default(context);

  GError* error = nullptr;
  GDBusConnection* system = g_bus_get_sync(G_BUS_TYPE_SYSTEM, nullptr, &error);
  if (system == nullptr) {
    write_line(std::string(kLockWatcherUnavailable) + error->message);
    g_error_free(error);
    return;
  }
  GDBusConnection* user_bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
  if (user_bus != nullptr) {
    for (const char* saver : kScreenSavers) {
      g_dbus_connection_signal_subscribe(user_bus, saver, saver, "ActiveChanged", nullptr, nullptr,
                                         G_DBUS_SIGNAL_FLAGS_NONE, on_true, nullptr, nullptr);
    }
  }
  g_dbus_connection_signal_subscribe(system, kLogin, kLoginManager, "PrepareForSleep", kLoginPath, nullptr,
                                     G_DBUS_SIGNAL_FLAGS_NONE, on_true, nullptr, nullptr);
  // Subscribed before logind is asked which session is ours, so that no Lock
  // sent after the answer can be missed; Lock of other sessions is ignored.
  g_dbus_connection_signal_subscribe(system, kLogin, kLoginSession, "Lock", nullptr, nullptr,
                                     G_DBUS_SIGNAL_FLAGS_NONE, on_lock, nullptr, nullptr);
  own_session = own_session_path(system);

  if (own_session.empty() && user_bus == nullptr) write_line(kOnlySleepLocks);

  // Runs until the process ends; the connections and subscriptions with it.
  GMainLoop* loop = g_main_loop_new(context, FALSE);
  g_main_loop_run(loop);
}

}  // namespace lv::native
