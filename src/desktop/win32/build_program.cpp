// AppBuilder::build of the Windows program: the Win32 backend with the page
// host it ships. Test executables link their own build with another host.
#include "desktop/win32/notice_page_host.hpp"
#include "desktop/win32/win32_backend.hpp"

namespace lv::desktop {

Result<Application> AppBuilder::build(ShellContext context) && {
  auto backend = win32::Win32Backend::create(&win32::make_notice_page_host);
  if (!backend) return backend.error();
  return detail::build_application(std::move(*this), std::move(context), std::move(*backend));
}

}  // namespace lv::desktop
