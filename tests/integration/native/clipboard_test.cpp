#include <gtk/gtk.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "integration/native/x_clipboard.hpp"
#include "native/clipboard.hpp"
#include "support/linux/child_process.hpp"
#include "support/linux/xvfb.hpp"

// Xlib's macros (Status, None) would rewrite our own names: last.
#include <X11/Xlib.h>

namespace {

using namespace lv::test;

// Another program asking for the clipboard as text on a connection of its
// own, without waiting for the answer.
class Requestor {
 public:
  Requestor() : display_(XOpenDisplay(nullptr)) {
    if (display_ != nullptr) window_ = XCreateSimpleWindow(display_, DefaultRootWindow(display_), 0, 0, 1, 1, 0, 0, 0);
  }
  ~Requestor() {
    if (display_ != nullptr) XCloseDisplay(display_);
  }
  Requestor(const Requestor&) = delete;
  Requestor& operator=(const Requestor&) = delete;

  // Returns once the X server has passed the request on to the owner.
  bool ask() {
    if (display_ == nullptr) return false;
    XConvertSelection(display_, XInternAtom(display_, "CLIPBOARD", False), XInternAtom(display_, "UTF8_STRING", False),
                      XInternAtom(display_, "LARKVAULT_TEST", False), window_, CurrentTime);
    XSync(display_, False);
    return true;
  }

  // Whether the owner answered (with the text or a refusal) while our event
  // loop ran: a program that is never answered waits forever.
  bool answered() {
    for (int round = 0; round < 500; ++round) {
      XEvent event;
      if (XCheckTypedWindowEvent(display_, window_, SelectionNotify, &event)) return true;
      while (g_main_context_iteration(nullptr, FALSE)) {
      }
      g_usleep(10000);
    }
    return false;
  }

 private:
  Display* display_;
  Window window_ = 0;
};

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

TEST_F(Clipboard, ARequestOnItsWayAsTheClearRunsIsStillAnswered) {
  auto written = lv::native::write_clipboard_secret("secret");
  ASSERT_TRUE(written.ok());
  // The request reaches the X server while the secret is ours; our event loop
  // reads it only after the clear has given the selection up.
  Requestor requestor;
  ASSERT_TRUE(requestor.ask());
  lv::native::clear_clipboard_if_unchanged(*written);
  EXPECT_TRUE(requestor.answered());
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
  ASSERT_TRUE(wait_until_another_program_owns_the_clipboard(false));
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
