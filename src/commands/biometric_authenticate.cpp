#include "commands/biometric_authenticate.hpp"

#include <utility>

#include "native/biometric_prompt_active.hpp"

namespace lv::commands {
namespace {

// Clears the flag however the command ends, before its answer leaves.
struct PromptFlag {
  PromptFlag() { native::biometric_prompt_active.store(true); }
  ~PromptFlag() { native::biometric_prompt_active.store(false); }
  PromptFlag(const PromptFlag&) = delete;
  PromptFlag& operator=(const PromptFlag&) = delete;
};

}  // namespace

desktop::Task<bool> biometric_authenticate(desktop::AppHandle app, std::string reason, Verification verify) {
  PromptFlag prompt_active;
  std::optional<native::PromptOwner> owner;
  if (auto window = visible_prompt_parent(app)) owner = prompt_owner(std::move(*window));
  native::VerificationJob job{std::move(owner), std::move(reason)};
  // The job is moved into the task, which releases the owner and the text
  // before it returns: nothing of the job outlives the wait.
  auto verification = [job = std::move(job), verify = std::move(verify)]() mutable { return verify(std::move(job)); };
  auto verified = co_await app.spawn_blocking(std::move(verification));
  co_return verified.ok() && verified->has_value() && **verified == native::kHelloVerified;
}

std::optional<desktop::Window> visible_prompt_parent(const desktop::AppHandle& app) {
  for (const char* label : {"quick", "main"}) {
    std::optional<desktop::Window> window = app.get_window(label);
    if (!window) continue;
    Result<bool> visible = window->is_visible();
    if (visible.ok() && *visible) return window;
  }
  return std::nullopt;
}

native::PromptOwner prompt_owner(desktop::Window window) {
  return [window = std::move(window)]() -> void* {
    Result<desktop::NativeHandle> handle = window.native_handle();
    if (!handle.ok() || handle->kind != desktop::NativeHandle::Kind::win32) return nullptr;
    return reinterpret_cast<void*>(handle->value);
  };
}

}  // namespace lv::commands
