// Where the shell serves the built-in pages: its own URL scheme, and the host
// they are served under (also over http and https on platforms whose webview
// cannot serve a custom scheme). The navigation policy allows both.
#pragma once

#include <string_view>

namespace lv::desktop {

inline constexpr std::string_view LOCAL_PAGE_SCHEME = "larkvault-app";
inline constexpr std::string_view LOCAL_PAGE_HOST = "app.localhost";

}  // namespace lv::desktop
