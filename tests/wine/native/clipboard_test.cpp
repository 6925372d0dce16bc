/*
 * Checks the clipboard functions against the real Windows clipboard and other processes on it.
 * read_format and read_text read back exactly what is stored. peer_writes has clipboard_peer copy
 * text, so the sequence number moves under another owner. ClipboardHeldElsewhere keeps
 * clipboard_peer holding the clipboard open, coordinated through two named events, until it is
 * released. Writes return a sequence number, and clear_clipboard_if_unchanged empties the
 * clipboard only while that number is still current.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "native/clipboard.hpp"
#include "native/win/clipboard.hpp"
#include "support/win/child_process.hpp"

namespace {

using lv::test::ChildProcess;
using namespace std::chrono_literals;

// What the clipboard holds under `format`, as raw bytes; none when absent.
std::optional<std::vector<std::byte>> read_format(UINT format) {
  // Opened with no owner; a failed open gives none, the same answer as an absent format.
  if (!OpenClipboard(nullptr)) return std::nullopt;
  std::optional<std::vector<std::byte>> out;
  if (HANDLE data = GetClipboardData(format); data != nullptr) {
    const auto* bytes = static_cast<const std::byte*>(GlobalLock(data));
    // Every byte GlobalSize reports is kept, so the terminating zero comes along too.
    out.emplace(bytes, bytes + GlobalSize(data));
    GlobalUnlock(data);
  }
  CloseClipboard();
  return out;
}

std::optional<std::wstring> read_text() {
  auto bytes = read_format(CF_UNICODETEXT);
  if (!bytes) return std::nullopt;
  // Whole UTF-16 units only: 16 bytes give 8 units, "hunter2" and its zero.
  std::wstring text(bytes->size() / sizeof(wchar_t), L'\0');
  std::memcpy(text.data(), bytes->data(), text.size() * sizeof(wchar_t));
  return text;  // with its terminating zero unit(s)
}

void peer_writes(const std::wstring& text) {
  // The quotes keep a text with spaces, such as "shopping list", one argument for the peer.
  ChildProcess peer(L"clipboard_peer.exe", L"write \"" + text + L"\"");
  ASSERT_EQ(peer.wait(30s), 0u);
}

// Holds the clipboard open in another process for the life of the object.
class ClipboardHeldElsewhere {
 public:
  ClipboardHeldElsewhere() {
    // The process id in the names keeps test processes that run at once off each other's events.
    const std::wstring tag = std::to_wstring(GetCurrentProcessId());
    const std::wstring ready_name = L"lv-clipboard-ready-" + tag, release_name = L"lv-clipboard-release-" + tag;
    // Manual-reset and unsignalled; the peer opens both by name, so they must exist before it
    // starts.
    ready_ = CreateEventW(nullptr, TRUE, FALSE, ready_name.c_str());
    release_ = CreateEventW(nullptr, TRUE, FALSE, release_name.c_str());
    peer_.emplace(L"clipboard_peer.exe", L"hold " + ready_name + L" " + release_name);
    // False if the peer did not start or did not signal within 30 seconds; the tests then stop at
    // their assertion.
    held_ = peer_->started() && WaitForSingleObject(ready_, 30000) == WAIT_OBJECT_0;
  }
  ~ClipboardHeldElsewhere() { release(); }
  bool held() const { return held_; }
  // Signals before waiting so the peer closes the clipboard and exits. peer_ is then reset, so a
  // second call returns at once, as when the destructor runs after an explicit release.
  void release() {
    if (!peer_) return;
    SetEvent(release_);
    peer_->wait(30s);
    peer_.reset();
    CloseHandle(ready_);
    CloseHandle(release_);
  }

 private:
  HANDLE ready_ = nullptr, release_ = nullptr;
  std::optional<ChildProcess> peer_;
  bool held_ = false;
};

struct CopyCase {
  const char* name;
  std::string utf8;
  std::wstring expected;  // what CF_UNICODETEXT holds, terminating zero included
};

class CopySecret : public testing::TestWithParam<CopyCase> {};

TEST_P(CopySecret, PutsTheWholeTextAndThePrivacyFormats) {
  const auto& c = GetParam();
  auto written = lv::native::write_clipboard_secret(c.utf8);
  ASSERT_TRUE(written.ok()) << written.error().message;
  EXPECT_EQ(*written, GetClipboardSequenceNumber());
  EXPECT_EQ(read_text(), c.expected);
  // Every privacy format must be present with at least four bytes, the first four zero.
  for (const wchar_t* name : lv::native::win::kPrivacyFormats) {
    auto value = read_format(RegisterClipboardFormatW(name));
    ASSERT_TRUE(value.has_value()) << "missing privacy format";
    ASSERT_GE(value->size(), 4u);
    EXPECT_EQ(std::vector<std::byte>(value->begin(), value->begin() + 4), std::vector<std::byte>(4));
  }
}

// ZeroInside keeps all five bytes and adds the terminator, six units; the four-byte UTF-8 sequence
// becomes a surrogate pair of two units.
INSTANTIATE_TEST_SUITE_P(
    Texts, CopySecret,
    testing::Values(CopyCase{"Plain", "hunter2", std::wstring(L"hunter2") + L'\0'},
                    CopyCase{"Empty", "", std::wstring(1, L'\0')},
                    CopyCase{"ZeroInside", std::string("ab\0cd", 5), std::wstring(L"ab\0cd\0", 6)},
                    CopyCase{"BeyondTheBasicPlane", "p\xC3\xA4ss \xF0\x9F\x94\x91",
                             std::wstring(L"p\u00E4ss \xD83D\xDD11") + L'\0'}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

TEST(ClearClipboard, EmptiesWhenNothingWasCopiedSince) {
  auto written = lv::native::write_clipboard_secret("secret");
  ASSERT_TRUE(written.ok());
  lv::native::clear_clipboard_if_unchanged(*written);
  EXPECT_EQ(read_text(), std::nullopt);
}

// The peer's copy moves the sequence number, so the old one no longer matches and the list stays.
TEST(ClearClipboard, KeepsWhatAnotherProgramCopiedSince) {
  auto written = lv::native::write_clipboard_secret("secret");
  ASSERT_TRUE(written.ok());
  peer_writes(L"shopping list");
  lv::native::clear_clipboard_if_unchanged(*written);
  EXPECT_EQ(read_text(), std::wstring(L"shopping list") + L'\0');
}

// The second write makes the first number stale: clearing with it leaves "second" in place.
TEST(ClearClipboard, AnEarlierClearLeavesALaterSecret) {
  auto first = lv::native::write_clipboard_secret("first");
  auto second = lv::native::write_clipboard_secret("second");
  ASSERT_TRUE(first.ok() && second.ok());
  lv::native::clear_clipboard_if_unchanged(*first);
  EXPECT_EQ(read_text(), std::wstring(L"second") + L'\0');
  lv::native::clear_clipboard_if_unchanged(*second);
  EXPECT_EQ(read_text(), std::nullopt);
}

TEST(ClipboardHeldOpen, WriteAnswersBusyAndLeavesTheClipboardAlone) {
  peer_writes(L"before");
  const DWORD sequence = GetClipboardSequenceNumber();
  {
    ClipboardHeldElsewhere holder;
    ASSERT_TRUE(holder.held());
    auto written = lv::native::write_clipboard_secret("secret");
    ASSERT_FALSE(written.ok());
    EXPECT_EQ(written.error().message, "clipboard busy");
  }
  EXPECT_EQ(GetClipboardSequenceNumber(), sequence);
  EXPECT_EQ(read_text(), std::wstring(L"before") + L'\0');
}

TEST(ClipboardHeldOpen, ClearGivesUpAndTheSecretStays) {
  auto written = lv::native::write_clipboard_secret("secret");
  ASSERT_TRUE(written.ok());
  {
    ClipboardHeldElsewhere holder;
    ASSERT_TRUE(holder.held());
    lv::native::clear_clipboard_if_unchanged(*written);
  }
  EXPECT_EQ(read_text(), std::wstring(L"secret") + L'\0');
}

TEST(SetClipboardBytes, UnregisteredFormatIsRefusedBeforeAnythingIsAllocated) {
  auto put = lv::native::win::set_clipboard_bytes(0, std::vector<std::byte>(4));
  ASSERT_FALSE(put.ok());
  EXPECT_EQ(put.error().message, "clipboard format not registered");
}

TEST(SetClipboardBytes, WithoutTheClipboardOpenAnswersTheWindowsErrorText) {
  // SetClipboardData refuses a caller that has not opened the clipboard; the
  // block is freed and the answer is the Windows error text, "... (0x8007XXXX)".
  auto put = lv::native::win::set_clipboard_bytes(CF_UNICODETEXT, std::vector<std::byte>(2));
  ASSERT_FALSE(put.ok());
  EXPECT_NE(put.error().message.find("(0x8007"), std::string::npos) << put.error().message;
}

}  // namespace
