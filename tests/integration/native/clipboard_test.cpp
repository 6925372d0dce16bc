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

namespace {

using namespace lv::test;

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
