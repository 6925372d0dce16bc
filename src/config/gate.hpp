// The shell's command gate as a pure decision: whether a page's call of a
// command is admitted, from the command's name, the calling window's and
// webview's labels and the calling page's origin, before any command runs.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/command_name.hpp"
#include "base/result.hpp"
#include "base/url.hpp"
#include "config/grants.hpp"

namespace lv {

// The shell's own command that fetches data sent to a page over a channel;
// it passes the gate without a grant.
inline constexpr std::string_view CHANNEL_DATA_COMMAND = "plugin:channel|fetch";

// Where a call comes from: a page of the shell's local origin (a built-in
// page), or a page at a URL.
class CallOrigin {
 public:
  static CallOrigin local() { return CallOrigin(); }
  // A text that is not a URL matches no remote grant.
  static CallOrigin remote(std::string_view url);

  bool is_local() const { return local_; }
  // The page's URL; none for local pages and for texts that are not URLs.
  const Url* url() const { return url_ ? &*url_ : nullptr; }

 private:
  bool local_ = true;
  std::optional<Url> url_;
};

struct GateCall {
  std::string_view command;  // as invoked
  std::string_view window_label;
  std::string_view webview_label;
  const CallOrigin& origin;
};

struct Admission {
  CommandTarget target;
  // The grants that matched, in table order; they point into the data given
  // to check_command. Empty for a command that needs no grant.
  std::vector<const CommandGrant*> grants;
};

// Admits the call, or refuses it with "Command <name> not allowed by ACL".
Result<Admission> check_command(const PermissionData& permissions, const GateCall& call);

}  // namespace lv
