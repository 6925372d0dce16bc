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

// Where a call comes from, as the grants are matched against it: a page of
// the shell's local origin (a built-in page), or a page at a parsed URL. The
// shell hands the gate its own desktop::CallOrigin, with the URL as text.
class QueryOrigin {
 public:
  static QueryOrigin local() { return QueryOrigin(); }
  // A text that is not a URL matches no remote grant.
  static QueryOrigin remote(std::string_view url);

  bool is_local() const { return local_; }
  // The page's URL; none for local pages and for texts that are not URLs.
  const Url* url() const { return url_ ? &*url_ : nullptr; }

 private:
  bool local_ = true;
  std::optional<Url> url_;
};

// A page's call as check_command weighs it against the grants: the shell's
// desktop::GateCall with its origin in the form above.
struct GrantQuery {
  std::string_view command;  // as invoked
  std::string_view window_label;
  std::string_view webview_label;
  const QueryOrigin& origin;
};

struct Admission {
  CommandTarget target;
  // The grants that matched, in table order; they point into the data given
  // to check_command. Empty for a command that needs no grant.
  std::vector<const CommandGrant*> grants;
};

// Admits the call, or refuses it with "Command <name> not allowed by ACL".
Result<Admission> check_command(const PermissionData& permissions, const GrantQuery& call);

}  // namespace lv
