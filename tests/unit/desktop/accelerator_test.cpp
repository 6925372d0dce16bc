/*
 * Checks the accelerator parser: well-formed texts give a modifier bit set and exactly one key,
 * and malformed texts fail.
 */
#include "desktop/accelerator.hpp"

#include <gtest/gtest.h>

namespace lv::desktop {
namespace {

TEST(Accelerator, ParsesModifiersAndOneKey) {
  struct Case {
    const char* text;
    unsigned modifiers;
    const char* key;
  };
  // Modifier names match regardless of case and spaces, CmdOrCtrl sets the ctrl bit, and a
  // lower-case letter key comes back upper case, as the second case expects.
  const Case cases[] = {
      {"CmdOrCtrl+Alt+P", Accelerator::ctrl | Accelerator::alt, "P"},
      {"ctrl + shift + p", Accelerator::ctrl | Accelerator::shift, "P"},
      {"Super+F12", Accelerator::super, "F12"},
      {"Alt+Space", Accelerator::alt, "Space"},
      {"7", 0, "7"},
  };
  for (const auto& c : cases) {
    auto a = parse_accelerator(c.text);
    ASSERT_TRUE(a.ok()) << c.text << ": " << a.error().message;
    EXPECT_EQ(a->modifiers, c.modifiers) << c.text;
    EXPECT_EQ(a->key, c.key) << c.text;
  }
}

TEST(Accelerator, RefusesMalformedTexts) {
  // The cases cover an empty text, a missing key, an empty part, a modifier after the key, two
  // keys, and unknown key names.
  for (const char* text : {"", "Ctrl+", "Ctrl+Alt", "Ctrl++P", "P+Ctrl", "Ctrl+P+Q", "Ctrl+F25", "Ctrl+Nope"}) {
    EXPECT_FALSE(parse_accelerator(text).ok()) << text;
  }
}

}  // namespace
}  // namespace lv::desktop
