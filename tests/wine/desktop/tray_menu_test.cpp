#include <gtest/gtest.h>

#include "base/win/text.hpp"
#include "desktop/win32/tray_win32.hpp"

namespace lv::desktop::win32 {
namespace {

MenuItem item(std::string id, std::string label) { return MenuItem{std::move(id), std::move(label), true, {}}; }

// A menu that Windows no longer has refuses every entry. (Wine refuses it
// without a last error; Windows says the handle is invalid.)
TEST(TrayMenu, ARefusedEntryFailsTheMenuWithItsError) {
  struct Case {
    MenuEntry first;
    std::string error;
  };
  for (const auto& c : {Case{item("open", "Open Larkvault"), "the tray menu's item \"open\": "},
                        Case{Separator{}, "the tray menu's separator: "}}) {
    HMENU gone = CreatePopupMenu();
    ASSERT_TRUE(DestroyMenu(gone));
    std::vector<std::string> ids;
    SetLastError(ERROR_FILE_NOT_FOUND);  // a stale error is not this one
    auto appended = append_menu_entries(gone, Menu{{c.first, item("quit", "Quit Larkvault")}}, ids);
    ASSERT_FALSE(appended.ok()) << c.error;
    const std::string& message = appended.error().message;
    EXPECT_EQ(message.rfind(c.error, 0), 0u) << message;
    EXPECT_GT(message.size(), c.error.size()) << message;
    EXPECT_EQ(message.find(system_message(ERROR_FILE_NOT_FOUND)), std::string::npos) << message;
    EXPECT_TRUE(ids.empty());
  }
}

}  // namespace
}  // namespace lv::desktop::win32
