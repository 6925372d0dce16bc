#include "native/is_packaged.hpp"

#include <windows.h>

// kernel32 exports it, but mingw-w64's headers do not declare it.
extern "C" LONG WINAPI GetCurrentPackageFullName(UINT32* length, PWSTR full_name);

namespace lv::native {

bool is_packaged() {
  UINT32 length = 0;
  return GetCurrentPackageFullName(&length, nullptr) != APPMODEL_ERROR_NO_PACKAGE;
}

}  // namespace lv::native
