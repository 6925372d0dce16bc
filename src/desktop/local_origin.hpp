// The shell's local origin: where the built-in pages are served from.
#pragma once

namespace lv::desktop {

// Built-in pages live at "larkvault-shell://localhost/<path>". Pages of this
// scheme and host are the gate's Local pages.
inline constexpr const char* kLocalPageScheme = "larkvault-shell";
inline constexpr const char* kLocalPageOriginHost = "localhost";
inline constexpr const char* kLocalOrigin = "larkvault-shell://localhost";
inline constexpr const char* kLocalStartPage = "larkvault-shell://localhost/index.html";
// The host name under which built-in pages would be served over http and
// https. This shell never serves them that way; the name is reserved
// (".invalid") so it can never reach a real server.
inline constexpr const char* kLocalPageHost = "larkvault-shell.invalid";

}  // namespace lv::desktop
