#include <gtk/gtk.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "native/clipboard.hpp"
#include "support/linux/child_process.hpp"
#include "support/linux/xvfb.hpp"

namespace {

// One X server and GTK for the whole process.
void start_gtk_on_private_display() {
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
Run run(const std::vector<const char*>& argv, const std::string& input = {}) {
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
std::optional<std::string> pasted(const char* target = "UTF8_STRING") {
  Run out = run({"xclip", "-o", "-selection", "clipboard", "-t", target});
  if (!out.succeeded) return std::nullopt;
  return out.output;
}

void another_program_copies(const std::string& text) {
  ASSERT_TRUE(run({"xclip", "-i", "-selection", "clipboard"}, text).succeeded);
}

class Clipboard : public testing::Test {
 protected:
  void SetUp() override { start_gtk_on_private_display(); }
};

TEST_F(Clipboard, OthersReadTheSecretAndTheHintToLeaveItOut) {
  const std::string secret = "p\xC3\xA4ss \xF0\x9F\x94\x91";
  ASSERT_TRUE(lv::native::write_clipboard_secret(secret).ok());
  EXPECT_EQ(pasted(), secret);
  EXPECT_EQ(pasted("x-kde-passwordManagerHint"), "secret");
  const std::string targets = pasted("TARGETS").value_or("");
  for (const char* target : {"UTF8_STRING", "STRING", "text/plain;charset=utf-8", "x-kde-passwordManagerHint"}) {
    EXPECT_NE(targets.find(target), std::string::npos) << target << " missing from\n" << targets;
  }
}

TEST_F(Clipboard, TheWholeTextGoesOverEmptyOrWithAZeroInside) {
  for (const std::string& text : {std::string(), std::string("ab\0cd", 5)}) {
    ASSERT_TRUE(lv::native::write_clipboard_secret(text).ok());
    EXPECT_EQ(pasted(), text);
  }
}

TEST_F(Clipboard, ClearEmptiesWhenNothingWasCopiedSince) {
  auto written = lv::native::write_clipboard_secret("secret");
  ASSERT_TRUE(written.ok());
  lv::native::clear_clipboard_if_unchanged(*written);
  EXPECT_EQ(pasted(), std::nullopt);
}

TEST_F(Clipboard, ClearKeepsWhatAnotherProgramCopiedSince) {
  auto written = lv::native::write_clipboard_secret("secret");
  ASSERT_TRUE(written.ok());
  another_program_copies("shopping list");
  lv::native::clear_clipboard_if_unchanged(*written);
  EXPECT_EQ(pasted(), "shopping list");
}

TEST_F(Clipboard, ClearKeepsAnotherProgramsCopyBeforeItsNoticeArrives) {
  auto written = lv::native::write_clipboard_secret("secret");
  ASSERT_TRUE(written.ok());
  // The other program takes the selection while our event loop stands still,
  // so the clear runs before we have read the notice that we lost it.
  lv::test::ChildProcess xclip({"xclip", "-i", "-selection", "clipboard"});
  ASSERT_TRUE(xclip.write_line("shopping list"));
  xclip.close_stdin();
  ASSERT_EQ(xclip.wait(std::chrono::seconds(10)), 0);
  lv::native::clear_clipboard_if_unchanged(*written);
  EXPECT_EQ(pasted(), "shopping list\n");
}

TEST_F(Clipboard, AnEarlierClearLeavesALaterSecret) {
  auto first = lv::native::write_clipboard_secret("first");
  auto second = lv::native::write_clipboard_secret("second");
  ASSERT_TRUE(first.ok() && second.ok());
  EXPECT_NE(*first, *second);
  lv::native::clear_clipboard_if_unchanged(*first);
  EXPECT_EQ(pasted(), "second");
  lv::native::clear_clipboard_if_unchanged(*second);
  EXPECT_EQ(pasted(), std::nullopt);
}

}  // namespace
