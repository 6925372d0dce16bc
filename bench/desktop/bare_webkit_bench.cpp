// The bare WebKitGTK side of the desktop benchmark: one window, the same
// page, a plain script message handler with reply in the page's own world.
//   bare_webkit_bench start | roundtrip N | pss   (as shell_bench)
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench_page.hpp"

namespace {
std::string g_mode;
lv::bench::RoundTrips* g_trips = nullptr;

gboolean on_message(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply, gpointer) {
  if (g_trips && g_trips->arrived()) gtk_main_quit();
  JSCValue* answer = jsc_value_new_null(jsc_value_get_context(value));
  webkit_script_message_reply_return_value(reply, answer);
  g_object_unref(answer);
  return TRUE;
}

void on_load(WebKitWebView*, WebKitLoadEvent event, gpointer) {
  if (event != WEBKIT_LOAD_FINISHED) return;
  if (g_mode != "start" && g_mode != "pss") return;
  std::printf("%s\n", g_mode == "start" ? "loaded" : "ready");
  std::fflush(stdout);
  if (g_mode == "start") gtk_main_quit();
}
}  // namespace

int main(int argc, char** argv) {
  g_mode = argc > 1 ? argv[1] : "start";
  int rounds = g_mode == "roundtrip" && argc > 2 ? std::atoi(argv[2]) : 0;
  setenv("NO_AT_BRIDGE", "1", 0);
  gdk_set_allowed_backends("x11");
  gtk_init(nullptr, nullptr);
  WebKitUserContentManager* content = webkit_user_content_manager_new();
  webkit_user_content_manager_register_script_message_handler_with_reply(content, "bench", nullptr);
  g_signal_connect(content, "script-message-with-reply-received::bench", G_CALLBACK(on_message), nullptr);
  auto* view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "user-content-manager", content, nullptr));
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(window), 800, 600);
  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
  g_signal_connect(view, "load-changed", G_CALLBACK(on_load), nullptr);
  gtk_widget_show_all(window);
  lv::bench::RoundTrips trips(100, rounds);
  g_trips = &trips;
  std::string page = lv::bench::bench_page("() => window.webkit.messageHandlers.bench.postMessage('x')", rounds > 0);
  webkit_web_view_load_html(view, page.c_str(), "http://127.0.0.1/");
  if (g_mode == "pss") {
    GIOChannel* in = g_io_channel_unix_new(0);
    g_io_add_watch(in, GIOCondition(G_IO_IN | G_IO_HUP), [](GIOChannel*, GIOCondition, gpointer) -> gboolean {
      gtk_main_quit();
      return FALSE;
    }, nullptr);
  }
  gtk_main();
  return 0;
}
