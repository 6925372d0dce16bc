// Windows Hello through the Windows Runtime (none on other systems). Both
// tasks block until Windows answers, so they run on the runtime's blocking
// pool only. Their failures read as "no": the error objects are released unread.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace lv::native {

// The one success value of each Windows answer: Available, Verified.
inline constexpr std::int32_t kHelloAvailable = 0;
inline constexpr std::int32_t kHelloVerified = 0;

// The window that owns the prompt, held until the verification job ends.
// Asked (on the blocking pool) for its Win32 window handle; null when the
// handle cannot be had or is not a Win32 one.
using PromptOwner = std::function<void*()>;

struct VerificationJob {
  std::optional<PromptOwner> owner;
  std::string reason;  // the message the prompt shows
};

// The availability Windows reports, or none when asking failed.
std::optional<std::int32_t> hello_availability_task();

// The verification result, or none when the request or its wait failed.
std::optional<std::int32_t> hello_verification_task(VerificationJob job);

}  // namespace lv::native
