// One call of a page's `invoke(command, args)`, as the shell hands it to the
// page-command handler after the gate admitted it. The call is answered
// exactly once: later answers are ignored, and a call dropped unanswered is
// rejected so that the page's promise always settles.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "desktop/json.hpp"
#include "desktop/window.hpp"

namespace lv::desktop {

class AppHandle;

using Bytes = std::vector<std::uint8_t>;
// A JSON value (normally an object of named arguments) or a raw byte body.
using Payload = std::variant<Json, Bytes>;

// Receives the answer: ok with the JSON value, or an error text (ok false,
// the text as a JSON string).
using Responder = std::function<void(bool ok, Json value)>;

inline constexpr const char* kUnansweredCall = "the command ended without an answer";

class PageCall {
 public:
  PageCall(std::string command, Payload payload, Window window, Responder responder);
  PageCall(PageCall&&) noexcept = default;
  PageCall& operator=(PageCall&&) noexcept = default;
  PageCall(const PageCall&) = delete;
  PageCall& operator=(const PageCall&) = delete;
  ~PageCall();

  const std::string& command() const { return command_; }
  const Payload& payload() const { return payload_; }
  bool is_bytes() const { return std::holds_alternative<Bytes>(payload_); }
  const Json* json() const { return std::get_if<Json>(&payload_); }
  // The arguments, for a reader that moves values out of them: the call is
  // their last owner on the road to the command.
  Json* json() { return std::get_if<Json>(&payload_); }

  const Window& window() const { return window_; }  // the calling window
  const std::string& webview_label() const { return window_.label(); }
  AppHandle app() const;

  void resolve(Json value);
  void reject(std::string error);
  bool answered() const;

 private:
  struct Answer;
  std::string command_;
  Payload payload_;
  Window window_;
  std::shared_ptr<Answer> answer_;
};

}  // namespace lv::desktop
