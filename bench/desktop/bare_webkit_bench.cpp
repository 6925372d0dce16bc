// The baselines of the desktop benchmark (shell_bench.py), in bare WebKitGTK:
//   bare_webkit_bench relay    our bridge and relay scripts with a trivial reply: the floor of our design
//   bare_webkit_bench bare     a plain handler in the page's own world: the floor of WebKit (raw bytes go
//                              as base64 text: WebKit hands a typed array over as a plain object, at
//                              seconds per megabyte)
//       both: batches asked for on standard input, as shell_bench; "ready" once the page loaded
//   bare_webkit_bench start PAGE BASE          one window loading the page file PAGE at the URL BASE
//   bare_webkit_bench pss PAGE BASE QUICK_URL  two related views: PAGE at BASE, and QUICK_URL
//       both: run until standard input ends
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "bench_page.hpp"
#include "desktop/gtk/bridge_scripts.hpp"

namespace {

namespace scripts = lv::desktop::gtk;

lv::bench::RoundTrips g_trips;
WebKitWebView* g_view = nullptr;
std::string g_reply;  // the relay's answer: what our shell sends for a null

gboolean on_message(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply, gpointer) {
  g_trips.arrived();
  JSCContext* context = jsc_value_get_context(value);
  JSCValue* answer = g_reply.empty() ? jsc_value_new_null(context) : jsc_value_new_string(context, g_reply.c_str());
  webkit_script_message_reply_return_value(reply, answer);
  g_object_unref(answer);
  return TRUE;
}

void add_script(WebKitUserContentManager* content, const char* source, const char* world) {
  WebKitUserScript* script =
      world ? webkit_user_script_new_for_world(source, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, world, nullptr, nullptr)
            : webkit_user_script_new(source, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                     WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(content, script);
  webkit_user_script_unref(script);
}

WebKitWebView* new_window(WebKitUserContentManager* content, WebKitWebView* related) {
  auto* view = WEBKIT_WEB_VIEW(related ? g_object_new(WEBKIT_TYPE_WEB_VIEW, "related-view", related, nullptr)
                                       : g_object_new(WEBKIT_TYPE_WEB_VIEW, "user-content-manager", content, nullptr));
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(window), 800, 600);
  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
  gtk_widget_show_all(window);
  return view;
}

std::string read_file(const char* path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Standard input: batches for the round-trip modes; its end quits.
gboolean on_input(GIOChannel* channel, GIOCondition, gpointer) {
  gchar* line = nullptr;
  gsize length = 0;
  if (g_io_channel_read_line(channel, &line, &length, nullptr, nullptr) != G_IO_STATUS_NORMAL) {
    gtk_main_quit();
    return FALSE;
  }
  std::string script = lv::bench::batch_script(line, g_trips);
  g_free(line);
  if (!script.empty() && g_view)
    webkit_web_view_evaluate_javascript(g_view, script.c_str(), -1, nullptr, nullptr, nullptr, nullptr, nullptr);
  return TRUE;
}

void say_ready(WebKitWebView*, WebKitLoadEvent event, gpointer) {
  static bool said = false;
  if (event != WEBKIT_LOAD_FINISHED || said) return;
  said = true;
  std::printf("ready\n");
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  setenv("NO_AT_BRIDGE", "1", 0);
  gdk_set_allowed_backends("x11");
  gtk_init(nullptr, nullptr);
  WebKitUserContentManager* content = webkit_user_content_manager_new();
  if (mode == "relay" || mode == "bare") {
    const bool relay = mode == "relay";
    const char* name = relay ? scripts::kBridgeHandler : "bench";
    if (relay) {
      add_script(content, scripts::kRelayScript, scripts::kBridgeWorld);
      add_script(content, scripts::kPageBridgeScript, nullptr);
      g_reply = R"({"ok":true,"value":null})";
    }
    webkit_user_content_manager_register_script_message_handler_with_reply(content, name,
                                                                             relay ? scripts::kBridgeWorld : nullptr);
    std::string signal = std::string("script-message-with-reply-received::") + name;
    g_signal_connect(content, signal.c_str(), G_CALLBACK(on_message), nullptr);
    g_view = new_window(content, nullptr);
    g_signal_connect(g_view, "load-changed", G_CALLBACK(say_ready), nullptr);
    std::string page = lv::bench::bench_page(
        relay ? "(p) => window.__LARKVAULT_BRIDGE__.invoke('start_oauth', p)"
              : "(p) => window.webkit.messageHandlers.bench.postMessage(p instanceof Uint8Array ? p.toBase64() : p)");
    webkit_web_view_load_html(g_view, page.c_str(), "http://localhost/");
  } else if ((mode == "start" && argc == 4) || (mode == "pss" && argc == 5)) {
    std::string page = read_file(argv[2]);
    WebKitWebView* first = new_window(content, nullptr);
    webkit_web_view_load_html(first, page.c_str(), argv[3]);
    if (mode == "pss") webkit_web_view_load_uri(new_window(nullptr, first), argv[4]);
  } else {
    std::fprintf(stderr, "usage: bare_webkit_bench relay|bare | start PAGE BASE | pss PAGE BASE QUICK_URL\n");
    return 2;
  }
  GIOChannel* in = g_io_channel_unix_new(0);
  g_io_add_watch(in, GIOCondition(G_IO_IN | G_IO_HUP), on_input, nullptr);
  gtk_main();
  return 0;
}
