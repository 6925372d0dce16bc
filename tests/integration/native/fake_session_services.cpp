// Stands in for logind on the (private) system bus and for a screen saver on
// the (private) session bus. Prints "ready" once it owns its names, "asked"
// whenever someone asks logind for a session (with "no-session" as its
// argument, logind knows no session for anyone), and "sent" after each
// command read from standard input has gone out:
//   lock | unlock | lock-other | sleep | wake | saver-on | saver-off
#include <gio/gio.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>

namespace {

// Object path of the session that every successful GetSession or GetSessionByPID reply names; Lock
// and Unlock sent on this path belong to the caller's session.
constexpr const char* kSessionPath = "/org/freedesktop/login1/session/_31";
// A second session path, used only by "lock-other" to send a Lock that belongs to no caller.
constexpr const char* kOtherSessionPath = "/org/freedesktop/login1/session/_32";

constexpr const char* kManagerXml = R"(<node>
  <interface name="org.freedesktop.login1.Manager">
    <method name="GetSessionByPID"><arg type="u" direction="in"/><arg type="o" direction="out"/></method>
    <method name="GetSession"><arg type="s" direction="in"/><arg type="o" direction="out"/></method>
  </interface>
</node>)";

GDBusConnection* system_bus = nullptr;
GDBusConnection* session_bus = nullptr;
// Set once in main from argv; when false, every Manager call fails with NoSessionForPID.
bool knows_sessions = true;

// Flushed at once so that a parent reading through a pipe gets each word without waiting on stdio
// buffering.
void say(const char* word) {
  std::printf("%s\n", word);
  std::fflush(stdout);
}

// Serves both Manager methods alike, ignoring the method name and its argument; "asked" goes out
// before the reply does.
void answer_manager(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*, GVariant*,
                    GDBusMethodInvocation* invocation, gpointer) {
  say("asked");
  if (!knows_sessions) {
    g_dbus_method_invocation_return_dbus_error(invocation, "org.freedesktop.login1.NoSessionForPID",
                                               "not in a session");
    return;
  }
  g_dbus_method_invocation_return_value(invocation, g_variant_new("(o)", kSessionPath));
}

// Broadcast with no destination; the synchronous flush makes the signal leave before the caller
// prints "sent".
void emit(GDBusConnection* bus, const char* path, const char* interface, const char* member, GVariant* args) {
  g_dbus_connection_emit_signal(bus, nullptr, path, interface, member, args, nullptr);
  g_dbus_connection_flush_sync(bus, nullptr, nullptr);
}

// Flag 4 is the D-Bus do-not-queue flag, so a taken name fails at once instead of waiting in line.
bool own(GDBusConnection* bus, const char* name) {
  GVariant* reply = g_dbus_connection_call_sync(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                "org.freedesktop.DBus", "RequestName", g_variant_new("(su)", name, 4u),
                                                G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr);
  if (reply == nullptr) return false;
  guint32 result = 0;
  g_variant_get(reply, "(u)", &result);
  g_variant_unref(reply);
  return result == 1;  // primary owner
}

}  // namespace

int main(int argc, char** argv) {
  // Only an exact first argument "no-session" turns sessions off; no argument or any other one
  // keeps them.
  knows_sessions = !(argc > 1 && std::string(argv[1]) == "no-session");
  system_bus = g_bus_get_sync(G_BUS_TYPE_SYSTEM, nullptr, nullptr);
  session_bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
  // Exit codes tell the failures apart: 2 no bus, 3 registration failed, 4 a name not owned.
  if (system_bus == nullptr || session_bus == nullptr) return 2;

  GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(kManagerXml, nullptr);
  static const GDBusInterfaceVTable vtable = {answer_manager, nullptr, nullptr, {}};
  // The object is registered before the name is owned, so a call arriving right after ownership
  // already finds it.
  if (g_dbus_connection_register_object(system_bus, "/org/freedesktop/login1", node->interfaces[0], &vtable, nullptr,
                                        nullptr, nullptr) == 0) {
    return 3;
  }
  if (!own(system_bus, "org.freedesktop.login1") || !own(session_bus, "org.freedesktop.ScreenSaver")) return 4;

  // Method calls are served by the default main context, commands by a thread.
  GThread* reader = g_thread_new("commands", [](gpointer) -> gpointer {
    // Printed only after both names are owned, so a client started after "ready" can reach both
    // services.
    say("ready");
    std::string command;
    while (std::getline(std::cin, command)) {
      if (command == "lock") {
        emit(system_bus, kSessionPath, "org.freedesktop.login1.Session", "Lock", nullptr);
      } else if (command == "unlock") {
        emit(system_bus, kSessionPath, "org.freedesktop.login1.Session", "Unlock", nullptr);
      } else if (command == "lock-other") {
        emit(system_bus, kOtherSessionPath, "org.freedesktop.login1.Session", "Lock", nullptr);
      } else if (command == "sleep" || command == "wake") {
        // "sleep" sends PrepareForSleep(true) and "wake" sends PrepareForSleep(false).
        emit(system_bus, "/org/freedesktop/login1", "org.freedesktop.login1.Manager", "PrepareForSleep",
             g_variant_new("(b)", command == "sleep"));
      } else if (command == "saver-on" || command == "saver-off") {
        emit(session_bus, "/org/freedesktop/ScreenSaver", "org.freedesktop.ScreenSaver", "ActiveChanged",
             g_variant_new("(b)", command == "saver-on"));
      }
      // Unknown commands emit nothing but still answer "sent".
      say("sent");
    }
    // Ends the whole process when standard input ends, since the main loop below never returns.
    std::exit(0);
  }, nullptr);
  (void)reader;
  GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
  g_main_loop_run(loop);
}
