// IRestrictedErrorInfo, which Windows Runtime error objects carry beside
// IErrorInfo. mingw-w64 does not declare it; this is its documented ABI, cut
// to what we call (GetReference is declared only to keep the table's order).
#pragma once

#include <windows.h>
#include <oaidl.h>

// COM interfaces are released through Release, never deleted through a base
// pointer, so they have no virtual destructor.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"

namespace lv {

// {82BA7092-4C88-427D-A7BC-16DD93FEB67E}
inline constexpr IID kIidRestrictedErrorInfo = {
    0x82BA7092, 0x4C88, 0x427D, {0xA7, 0xBC, 0x16, 0xDD, 0x93, 0xFE, 0xB6, 0x7E}};

struct RestrictedErrorInfo : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE GetErrorDetails(BSTR* description, HRESULT* error, BSTR* restricted_description,
                                                    BSTR* capability_sid) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetReference(BSTR* reference) = 0;
};

}  // namespace lv

#pragma GCC diagnostic pop
