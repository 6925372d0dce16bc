/*
 * Puts a secret on the Windows clipboard: it opens the clipboard with retries, empties it, adds
 * the privacy formats with a zero DWORD each, then the UTF-16 text, and returns the clipboard
 * sequence number read after closing. Clearing compares that number before and after opening, so
 * it empties the clipboard only while it still holds this write.
 */
#include "native/win/clipboard.hpp"

#include <cstring>
#include <string>

#include "base/win/text.hpp"
#include "native/clipboard.hpp"
#include "base/win/windows_error.hpp"

namespace lv::native::win {

lv::Result<std::uint32_t> write_clipboard_text(std::span<const std::byte> wide_text) {
  if (!open_clipboard_with_retry()) return lv::make_error("clipboard busy");
  // Clears the previous formats so none of them mixes with the new content.
  EmptyClipboard();
  lv::Status written = mark_clipboard_private();
  if (written.ok()) written = set_clipboard_bytes(CF_UNICODETEXT, wide_text);
  // Nothing of a partial write may stay behind.
  if (!written.ok()) EmptyClipboard();
  CloseClipboard();
  if (!written.ok()) return written.error();
  // Read after CloseClipboard; clear_clipboard_if_unchanged compares against this value.
  return static_cast<std::uint32_t>(GetClipboardSequenceNumber());
}

bool open_clipboard_with_retry() {
  for (int attempt = 1; attempt <= CLIPBOARD_OPEN_ATTEMPTS; ++attempt) {
    if (OpenClipboard(nullptr)) return true;
    // No sleep after the last attempt, so at most attempts minus one waits occur.
    if (attempt < CLIPBOARD_OPEN_ATTEMPTS) Sleep(CLIPBOARD_OPEN_RETRY_MS);
  }
  return false;
}

lv::Status mark_clipboard_private() {
  static constexpr std::byte kPrivacyValue[4] = {};  // a DWORD 0
  for (const wchar_t* name : kPrivacyFormats) {
    const UINT format = RegisterClipboardFormatW(name);
    lv::Status put = set_clipboard_bytes(format, kPrivacyValue);
    // The first failing format stops the loop; write_clipboard_text then empties the clipboard.
    if (!put.ok()) return put;
  }
  return {};
}

lv::Status set_clipboard_bytes(std::uint32_t format, std::span<const std::byte> bytes) {
  // RegisterClipboardFormatW reports failure as 0.
  if (format == 0) return lv::make_error("clipboard format not registered");
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes.size());
  if (block == nullptr) return lv::make_error(windows_error_text(last_win32_error()));
  void* target = GlobalLock(block);
  if (target == nullptr) {
    GlobalFree(block);
    return lv::make_error("GlobalLock failed");
  }
  if (!bytes.empty()) std::memcpy(target, bytes.data(), bytes.size());
  GlobalUnlock(block);
  if (SetClipboardData(format, block) == nullptr) {
    std::string text = windows_error_text(last_win32_error());
    // After a failed SetClipboardData the block is still this process's, so it is freed here.
    GlobalFree(block);
    return lv::make_error(std::move(text));
  }
  return {};  // the block now belongs to the system
}

}  // namespace lv::native::win

namespace lv::native {

lv::Result<std::uint32_t> write_clipboard_secret(std::string_view text) {
  std::wstring wide = to_utf16(text);
  return win::write_clipboard_text(
      std::as_bytes(std::span<const wchar_t>(wide.c_str(), wide.size() + 1)));  // with its zero unit
}

void clear_clipboard_if_unchanged(std::uint32_t sequence_number) {
  if (GetClipboardSequenceNumber() != sequence_number) return;
  if (!win::open_clipboard_with_retry()) return;  // no later attempt
  // Checked again once opened, since another program may have written between the first check and
  // the open.
  if (GetClipboardSequenceNumber() == sequence_number) EmptyClipboard();
  CloseClipboard();
}

}  // namespace lv::native
