/*
 * A call's responder sits in a shared, mutex-guarded slot. resolve and reject each take it out
 * under the lock, so only the first answer reaches the page. The destructor rejects a call that
 * was never answered.
 */
#include "desktop/page_call.hpp"

#include <mutex>

#include "desktop/app.hpp"

namespace lv::desktop {

struct PageCall::Answer {
  std::mutex mutex;
  Responder responder;  // empty once answered
};

PageCall::PageCall(std::string command, Payload payload, Window window, Responder responder)
    : command_(std::move(command)),
      payload_(std::move(payload)),
      window_(std::move(window)),
      answer_(std::make_shared<Answer>()) {
  answer_->responder = std::move(responder);
}

PageCall::~PageCall() {
  // A moved-from call has no answer slot, so only the current owner rejects it.
  if (answer_ && !answered()) reject(kUnansweredCall);
}

AppHandle PageCall::app() const { return window_.app(); }

void PageCall::resolve(Json value) {
  if (!answer_) return;
  Responder r;
  {
    std::lock_guard lock(answer_->mutex);
    r = std::move(answer_->responder);
    // Clearing the slot makes it empty for answered(), whatever state the moved-from function is
    // left in.
    answer_->responder = nullptr;
  }
  // The responder runs after the lock is released, so the mutex stays free while it runs.
  if (r) r(true, std::move(value));
}

void PageCall::reject(std::string error) {
  if (!answer_) return;
  Responder r;
  {
    std::lock_guard lock(answer_->mutex);
    r = std::move(answer_->responder);
    answer_->responder = nullptr;
  }
  if (r) r(false, Json(std::move(error)));
}

bool PageCall::answered() const {
  if (!answer_) return true;  // moved away: its new owner answers
  std::lock_guard lock(answer_->mutex);
  return !answer_->responder;
}

}  // namespace lv::desktop
