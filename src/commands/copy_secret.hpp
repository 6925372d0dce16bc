// copy_secret: puts a secret on the clipboard as private content and empties
// the clipboard again after a delay, unless something else was copied since.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

#include "base/result.hpp"
#include "desktop/app.hpp"
#include "desktop/json.hpp"
#include "desktop/oneshot.hpp"
#include "desktop/runtime.hpp"
#include "desktop/unique_function.hpp"

namespace lv::commands {

inline constexpr std::uint64_t CLIPBOARD_CLEAR_MAX_SECONDS = 600;

using ClipboardWriteReply = desktop::oneshot::Sender<Result<std::uint32_t>>;

// Answers null once the text is on the clipboard and its clear is scheduled;
// otherwise the error text ("clipboard busy", "channel closed", ...).
desktop::Task<Result<desktop::Json>> copy_secret(desktop::AppHandle app, std::string text, std::uint64_t seconds);

// The main-thread closure: writes `text` and replies with the clipboard
// sequence number or the error text.
desktop::UniqueFunction<void()> copy_secret_on_main_thread(std::string text, ClipboardWriteReply reply);

// The clear task's wait; the runtime's timer unless a test brings its own clock.
using ClearSleep = std::function<desktop::Task<void>(std::chrono::seconds)>;

// Waits min(seconds, 600) seconds on the runtime's timer (0: not at all), then
// has the main thread empty the clipboard if its sequence number is still
// `sequence_number`. Reports nothing to anyone.
desktop::Task<void> copy_secret_clear_task(desktop::AppHandle app, std::uint64_t seconds,
                                           std::uint32_t sequence_number, ClearSleep sleep = {});

}  // namespace lv::commands
