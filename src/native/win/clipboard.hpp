// The Windows clipboard steps of the secret clipboard (main thread only).
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <span>

#include "base/result.hpp"

namespace lv::native::win {

inline constexpr int CLIPBOARD_OPEN_ATTEMPTS = 5;
inline constexpr DWORD CLIPBOARD_OPEN_RETRY_MS = 20;

// The three formats that keep content out of clipboard monitors, history and
// the cloud clipboard, in the order they are put.
inline constexpr const wchar_t* kPrivacyFormats[] = {
    L"ExcludeClipboardContentFromMonitorProcessing",
    L"CanIncludeInClipboardHistory",
    L"CanUploadToCloudClipboard",
};

// `wide_text`: UTF-16LE code units with their terminating zero unit.
lv::Result<std::uint32_t> write_clipboard_text(std::span<const std::byte> wide_text);
// Up to five attempts, 20 ms apart. After true the caller closes the clipboard.
bool open_clipboard_with_retry();
// With the clipboard open and emptied: a DWORD 0 under each privacy format.
lv::Status mark_clipboard_private();
// With the clipboard open: one movable block holding `bytes` under `format`.
lv::Status set_clipboard_bytes(std::uint32_t format, std::span<const std::byte> bytes);

}  // namespace lv::native::win
