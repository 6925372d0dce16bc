// The desktop sign-in's only state: the verifier of the sign-in started last,
// until a page takes it or a failed return abandons it. Shared by the main
// thread's commands and the deep-link handler; every step holds the lock for
// itself alone, never across a browser launch, a window operation or parsing.
#pragma once

#include <mutex>
#include <optional>
#include <string>
#include <utility>

namespace lv::oauth {

class OAuthState {
 public:
  // Remembers a new verifier, discarding any earlier one.
  void replace_verifier(std::string verifier) {
    std::lock_guard lock(mutex_);
    pending_verifier_ = std::move(verifier);
  }

  // Takes the pending verifier out, leaving none.
  std::optional<std::string> take_verifier() {
    std::lock_guard lock(mutex_);
    return std::exchange(pending_verifier_, std::nullopt);
  }

  // Runs `step` on the pending verifier as one indivisible step (clear and
  // decide together). `step` must not call back into this state.
  template <class Step>
  decltype(auto) with_pending_verifier(Step&& step) {
    std::lock_guard lock(mutex_);
    return std::forward<Step>(step)(pending_verifier_);
  }

 private:
  std::mutex mutex_;
  std::optional<std::string> pending_verifier_;
};

}  // namespace lv::oauth
