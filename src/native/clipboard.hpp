// The secret clipboard, main thread only. The clipboard is only written and
// emptied, never read: whether the secret is still there is decided by the
// clipboard's sequence number alone.
#pragma once

#include <cstdint>
#include <string_view>

#include "base/result.hpp"

namespace lv::native {

// Puts `text` on the clipboard as private content (left out of clipboard
// history, cloud clipboard and clipboard monitors) and answers the clipboard
// sequence number after the write, or the error text of the step that failed
// ("clipboard busy", ...).
lv::Result<std::uint32_t> write_clipboard_secret(std::string_view text);

// Empties the clipboard if its sequence number is still `sequence_number`,
// that is, if nothing was copied since the secret. Every failure is dropped.
void clear_clipboard_if_unchanged(std::uint32_t sequence_number);

}  // namespace lv::native
