// Whether a biometric verification prompt is open. Set by biometric_authenticate
// from the moment its arguments are accepted until its verification job has
// ended (before the answer); read by the quick window's focus handling, which
// keeps the window shown while the prompt holds the focus. One flag, not a
// count: of two overlapping verifications the first to end clears it.
#pragma once

#include <atomic>

namespace lv::native {

inline std::atomic<bool> biometric_prompt_active{false};

}  // namespace lv::native
