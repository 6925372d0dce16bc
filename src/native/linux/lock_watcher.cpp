// The lock watcher on D-Bus: logind's Lock signal for our session (the session
// lock), its PrepareForSleep(true) (about to suspend), and the screen saver's
// ActiveChanged(true), which stands for the display turning off. Its own
// thread runs its own GLib main context, where the signals are delivered.
// Whatever can be watched is watched, each trigger on its own; the ones that
// cannot are named on standard error.
#include <gio/gio.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>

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

// What logind answers when asked for this process's session: its object
// path, or why there is none.
struct SessionAnswer {
  std::string path;
  std::string reason;
};

std::string dbus_error_text(GError* error) {
  g_dbus_error_strip_remote_error(error);
  std::string text = error->message;
  g_error_free(error);
  return text;
}

SessionAnswer ask_for_own_session(GDBusConnection* system) {
  const auto ask = [system](const char* method, GVariant* arguments) -> SessionAnswer {
    GError* error = nullptr;
    GVariant* reply = g_dbus_connection_call_sync(system, kLogin, kLoginPath, kLoginManager, method, arguments,
                                                  G_VARIANT_TYPE("(o)"), G_DBUS_CALL_FLAGS_NONE, 5000, nullptr,
                                                  &error);
    if (reply == nullptr) return {{}, dbus_error_text(error)};
    const gchar* path = nullptr;
    g_variant_get(reply, "(&o)", &path);
    SessionAnswer out{path, {}};
    g_variant_unref(reply);
    return out;
  };
  SessionAnswer answer = ask("GetSessionByPID", g_variant_new("(u)", static_cast<guint32>(getpid())));
  if (answer.path.empty()) {
    if (const char* id = std::getenv("XDG_SESSION_ID"); id != nullptr && *id != '\0') {
      if (SessionAnswer by_id = ask("GetSession", g_variant_new("(s)", id)); !by_id.path.empty()) return by_id;
    }
  }
  return answer;
}

// A bus, or why it cannot be reached.
struct Bus {
  GDBusConnection* connection = nullptr;
  std::string reason;
};

Bus connect_bus(GBusType type) {
  GError* error = nullptr;
  GDBusConnection* connection = g_bus_get_sync(type, nullptr, &error);
  if (connection == nullptr) return {nullptr, dbus_error_text(error)};
  return {connection, {}};
}

// The bus serves one connection's messages in order: once it has answered,
// the subscriptions sent before are in force, and a signal sent from now on
// reaches the watcher.
void settle(GDBusConnection* bus) {
  GVariant* reply = g_dbus_connection_call_sync(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                "org.freedesktop.DBus", "GetId", nullptr, nullptr,
                                                G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, nullptr);
  if (reply != nullptr) g_variant_unref(reply);
}

// One line for each trigger that cannot be watched (a non-empty reason),
// called when at least one can.
void report_unavailable(const std::string& session_lock, const std::string& sleep, const std::string& display) {
  if (sleep.empty() && !session_lock.empty() && !display.empty()) {
    write_line(kOnlySleepLocks);
    return;
  }
  const std::pair<const char*, const std::string*> triggers[] = {
      {"session lock", &session_lock}, {"sleep", &sleep}, {"display", &display}};
  for (const auto& [name, reason] : triggers) {
    if (!reason->empty()) write_line(std::string(kLockWatcherPrefix) + name + " notifications unavailable: " + *reason);
  }
}

}  // namespace

void lock_watcher_thread() {
  GMainContext* context = g_main_context_new();
  // Signals are delivered in the context that is the thread default when
  // they are subscribed: this thread's own.
  g_main_context_push_thread_default(context);

  // The system bus carries logind (session lock, sleep), the session bus the
  // screen saver (display): neither needs the other.
  const Bus system = connect_bus(G_BUS_TYPE_SYSTEM);
  const Bus user_bus = connect_bus(G_BUS_TYPE_SESSION);
  if (system.connection == nullptr && user_bus.connection == nullptr) {
    write_line(std::string(kLockWatcherUnavailable) + system.reason + "; " + user_bus.reason);
    return;
  }

  if (user_bus.connection != nullptr) {
    for (const char* saver : kScreenSavers) {
      g_dbus_connection_signal_subscribe(user_bus.connection, saver, saver, "ActiveChanged", nullptr, nullptr,
                                         G_DBUS_SIGNAL_FLAGS_NONE, on_true, nullptr, nullptr);
    }
    settle(user_bus.connection);
  }
  std::string session_lock_reason = system.reason, sleep_reason = system.reason;
  if (system.connection != nullptr) {
    g_dbus_connection_signal_subscribe(system.connection, kLogin, kLoginManager, "PrepareForSleep", kLoginPath,
                                       nullptr, G_DBUS_SIGNAL_FLAGS_NONE, on_true, nullptr, nullptr);
    // Subscribed before logind is asked which session is ours, so that no
    // Lock sent after the answer can be missed; Lock of other sessions is ignored.
    g_dbus_connection_signal_subscribe(system.connection, kLogin, kLoginSession, "Lock", nullptr, nullptr,
                                       G_DBUS_SIGNAL_FLAGS_NONE, on_lock, nullptr, nullptr);
    SessionAnswer session = ask_for_own_session(system.connection);
    own_session = session.path;
    if (own_session.empty()) session_lock_reason = "no logind session: " + session.reason;
  }
  report_unavailable(session_lock_reason, sleep_reason, user_bus.reason);

  // Runs until the process ends; the connections and subscriptions with it.
  GMainLoop* loop = g_main_loop_new(context, FALSE);
  g_main_loop_run(loop);
}

}  // namespace lv::native
