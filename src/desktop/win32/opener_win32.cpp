// The external opener: the user's default handler for a URL through the
// shell's "open" verb. Failures read as the launch error text: the system's
// message and " (os error N)".
#include <windows.h>
#include <shellapi.h>

#include "base/win/text.hpp"
#include "desktop/win32/facilities_win32.hpp"

namespace lv::desktop::win32 {
namespace {

std::string launch_error(DWORD code) { return system_message(code) + " (os error " + std::to_string(code) + ")"; }

class ShellOpener final : public Opener {
 public:
  Status open_url(const std::string& url) override {
    // Refused as on the other systems, where a leading dash reads as an
    // option of the launcher.
    if (url.empty() || url.front() == '-') return make_error(launch_error(ERROR_INVALID_PARAMETER));
    const std::wstring target = to_utf16(url);
    SHELLEXECUTEINFOW info{};
    info.cbSize = sizeof info;
    // No error box of the shell's own: the caller reports the failure.
    info.fMask = SEE_MASK_FLAG_NO_UI | SEE_MASK_NOASYNC;
    info.lpVerb = L"open";
    info.lpFile = target.c_str();
    info.nShow = SW_SHOWNORMAL;
    if (!ShellExecuteExW(&info)) return make_error(launch_error(GetLastError()));
    return {};
  }
};

}  // namespace

std::shared_ptr<Opener> make_opener() { return std::make_shared<ShellOpener>(); }

}  // namespace lv::desktop::win32
