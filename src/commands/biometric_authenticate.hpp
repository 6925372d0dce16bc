// biometric_authenticate: a Windows Hello verification with the page's text.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "desktop/app.hpp"
#include "desktop/runtime.hpp"
#include "desktop/window.hpp"
#include "native/hello.hpp"

namespace lv::commands {

// What asks Windows (on the blocking pool): the verification result, or none.
using Verification = std::function<std::optional<std::int32_t>(native::VerificationJob)>;

// True exactly when the user was verified. biometric_prompt_active is set
// from the start until the verification job has ended, before the answer.
desktop::Task<bool> biometric_authenticate(desktop::AppHandle app, std::string reason,
                                           Verification verify = native::hello_verification_task);

// The window that owns the prompt: "quick" if it is shown, else "main" if it
// is shown, else none. A visibility query that fails counts as hidden.
std::optional<desktop::Window> visible_prompt_parent(const desktop::AppHandle& app);

// The owner as the verification job holds it: asked for its Win32 handle on
// the blocking pool.
native::PromptOwner prompt_owner(desktop::Window window);

}  // namespace lv::commands
