// The page host the Windows program ships: no web engine is built into it,
// so each window shows a plain native notice saying so, in the user's
// language. It loads nothing, runs nothing, reports no page and answers no
// page call. Internal to src/desktop.
#pragma once

#include <memory>

#include "desktop/win32/page_host.hpp"

namespace lv::desktop::win32 {

std::unique_ptr<PageHost> make_notice_page_host(PageHostSettings settings);

}  // namespace lv::desktop::win32
