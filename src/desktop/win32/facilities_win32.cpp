/*
 * Looks up the roaming application-data folder through the known-folder API and returns it as
 * UTF-8.
 */
#include <windows.h>
#include <knownfolders.h>
#include <shlobj.h>

#include "base/win/text.hpp"
#include "desktop/win32/facilities_win32.hpp"

namespace lv::desktop::win32 {

std::string roaming_app_data() {
  PWSTR path = nullptr;
  std::string out;
  if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_RoamingAppData, KF_FLAG_DEFAULT, nullptr, &path))) out = to_utf8(path);
  // Freed even when the lookup failed; a null path is harmless here.
  CoTaskMemFree(path);
  return out;
}

}  // namespace lv::desktop::win32
