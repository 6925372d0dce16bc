// A page host for the Wine tests: it plays pages instead of showing them.
// Each window's host keeps the URL of its current page and takes orders from
// standard input, one JSON object a line:
//   {"op":"call","window":"main","id":1,"command":"copy_secret","args":{...}}
//       the page of that window invokes a command through the real bridge
//   {"op":"go","window":"main","url":"https://..."}
//       the page follows a link (the navigation hook decides)
//   {"op":"open","window":"main","url":"https://..."}
//       the page asks for a new window (the new-window hook answers)
//   {"op":"windows"}  reports every window's visibility, place and focus
//   {"op":"menus"}    reports the item texts of the open popup menus (the tray's)
//   {"op":"biometric-prompt","active":true}
//       sets or clears the flag a running biometric prompt holds
// and reports on standard output, one JSON object a line: "host" (a window's
// host was made), "navigation" (url, allowed), "new-window" (url, answer:
// "allow" for the host's own popup, else "deny"), "load" (url, phase),
// "answer" (id, ok, value), "event" (event, ids, payload), "eval",
// "window" (visible, focused, rect), "menus" (menus: a list of item texts
// each, null for a separator), "biometric-prompt" (active).
#pragma once

#include <memory>

#include "desktop/win32/page_host.hpp"

namespace lv::test {

std::unique_ptr<desktop::win32::PageHost> make_scripted_page_host(desktop::win32::PageHostSettings settings);

}  // namespace lv::test
