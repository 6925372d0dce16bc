// GTK on a private X server, and another program (xclip) on its clipboard,
// for the clipboard tests.
#pragma once

#include <gtk/gtk.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "support/linux/xvfb.hpp"

namespace lv::test {

// One X server and GTK for the whole process.
inline void start_gtk_on_private_display() {
  static std::unique_ptr<lv::test::Xvfb> server;
  if (server) return;
  server = std::make_unique<lv::test::Xvfb>();
  ASSERT_FALSE(server->display().empty());
  setenv("DISPLAY", server->display().c_str(), 1);
  setenv("GDK_BACKEND", "x11", 1);
  ASSERT_TRUE(gtk_init_check(nullptr, nullptr));
}

struct Run {
  bool done = false;
  bool succeeded = false;
  std::string output;
};

// Runs a program to its end while our event loop keeps running, so that we
// can answer its requests for the selection we own.
inline Run run(const std::vector<const char*>& argv, const std::string& input = {}) {
  std::vector<const char*> args = argv;
  args.push_back(nullptr);
  const bool feeds = !input.empty() || args[1] == std::string("-i");
  GError* error = nullptr;
  GSubprocess* process = g_subprocess_newv(
      args.data(),
      static_cast<GSubprocessFlags>(G_SUBPROCESS_FLAGS_STDERR_SILENCE |
                                    (feeds ? G_SUBPROCESS_FLAGS_STDIN_PIPE | G_SUBPROCESS_FLAGS_STDOUT_SILENCE
                                           : G_SUBPROCESS_FLAGS_STDOUT_PIPE)),
      &error);
  Run result;
  if (process == nullptr) {
    g_error_free(error);
    result.done = true;
    return result;
  }
  GBytes* stdin_bytes = feeds ? g_bytes_new(input.data(), input.size()) : nullptr;
  g_subprocess_communicate_async(
      process, stdin_bytes, nullptr,
      [](GObject* source, GAsyncResult* async, gpointer data) {
        auto* out = static_cast<Run*>(data);
        GBytes* stdout_bytes = nullptr;
        auto* self = G_SUBPROCESS(source);
        if (g_subprocess_communicate_finish(self, async, &stdout_bytes, nullptr, nullptr)) {
          out->succeeded = g_subprocess_get_successful(self);
          if (stdout_bytes != nullptr) {
            gsize size = 0;
            const auto* bytes = static_cast<const char*>(g_bytes_get_data(stdout_bytes, &size));
            out->output.assign(bytes, size);
            g_bytes_unref(stdout_bytes);
          }
        }
        out->done = true;
      },
      &result);
  while (!result.done) g_main_context_iteration(nullptr, TRUE);
  if (stdin_bytes != nullptr) g_bytes_unref(stdin_bytes);
  g_object_unref(process);
  return result;
}

// What another program reads from the clipboard as UTF-8 text; none when
// there is nothing to read.
inline std::optional<std::string> pasted(const char* target = "UTF8_STRING") {
  Run out = run({"xclip", "-o", "-selection", "clipboard", "-t", target});
  if (!out.succeeded) return std::nullopt;
  return out.output;
}

// Whether this process owns the clipboard, as the X server says (a round
// trip that leaves our event queue unread).
inline bool we_own_the_clipboard() {
  GdkWindow* owner = gdk_selection_owner_get_for_display(gdk_display_get_default(), GDK_SELECTION_CLIPBOARD);
  return owner != nullptr && gdk_window_get_window_type(owner) != GDK_WINDOW_FOREIGN;
}

// xclip takes the selection in a child that outlives the command, and the
// request may reach the X server only later: wait until it has.
inline bool wait_until_another_program_owns_the_clipboard(bool pump) {
  for (int round = 0; round < 1000; ++round) {
    if (!we_own_the_clipboard()) return true;
    if (pump) g_main_context_iteration(nullptr, FALSE);
    g_usleep(10000);
  }
  return false;
}

inline void another_program_copies(const std::string& text) {
  ASSERT_TRUE(run({"xclip", "-i", "-selection", "clipboard"}, text).succeeded);
  ASSERT_TRUE(wait_until_another_program_owns_the_clipboard(true));
}

}  // namespace lv::test
