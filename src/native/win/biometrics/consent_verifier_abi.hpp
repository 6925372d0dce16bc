// Windows.Security.Credentials.UI.UserConsentVerifier and its window interop
// interface, declared from their documented ABI (not in mingw-w64's headers),
// cut to the methods we call.
#pragma once

#include <windows.h>
#include <hstring.h>
#include <inspectable.h>

#include <cstdint>

#include "native/win/winrt_async_abi.hpp"

// COM interfaces are released through Release, never deleted through a base
// pointer, so they have no virtual destructor.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"

namespace lv::native::win::abi {

// Available 0, DeviceNotPresent 1, NotConfiguredForUser 2, DisabledByPolicy 3, DeviceBusy 4.
enum class UserConsentVerifierAvailability : std::int32_t {};
// Verified 0, DeviceNotPresent 1, NotConfiguredForUser 2, DisabledByPolicy 3, DeviceBusy 4,
// RetriesExhausted 5, Canceled 6.
enum class UserConsentVerificationResult : std::int32_t {};

inline constexpr const wchar_t* kUserConsentVerifierClass = L"Windows.Security.Credentials.UI.UserConsentVerifier";
// IUserConsentVerifierStatics {AF4F3F91-564C-4DDC-B8B5-973447627C65}
inline constexpr IID kIidUserConsentVerifierStatics = {
    0xAF4F3F91, 0x564C, 0x4DDC, {0xB8, 0xB5, 0x97, 0x34, 0x47, 0x62, 0x7C, 0x65}};
// IUserConsentVerifierInterop {39E050C3-4E74-441A-8DC0-B81104DF949C}
inline constexpr IID kIidUserConsentVerifierInterop = {
    0x39E050C3, 0x4E74, 0x441A, {0x8D, 0xC0, 0xB8, 0x11, 0x04, 0xDF, 0x94, 0x9C}};

struct UserConsentVerifierStatics : IInspectable {
  virtual HRESULT STDMETHODCALLTYPE CheckAvailabilityAsync(AsyncOperation<UserConsentVerifierAvailability>** op) = 0;
  virtual HRESULT STDMETHODCALLTYPE RequestVerificationAsync(HSTRING message,
                                                             AsyncOperation<UserConsentVerificationResult>** op) = 0;
};

struct UserConsentVerifierInterop : IInspectable {
  virtual HRESULT STDMETHODCALLTYPE RequestVerificationForWindowAsync(HWND owner, HSTRING message, REFIID iid,
                                                                      void** operation) = 0;
};

template <>
struct AsyncOperationIids<UserConsentVerifierAvailability> {
  // IAsyncOperation<UserConsentVerifierAvailability> {DDD384F3-D818-5D83-AB4B-32119C28587C}
  static constexpr IID operation = {0xDDD384F3, 0xD818, 0x5D83, {0xAB, 0x4B, 0x32, 0x11, 0x9C, 0x28, 0x58, 0x7C}};
  // AsyncOperationCompletedHandler<UserConsentVerifierAvailability> {28988174-ACE2-5C15-A0DF-580A26D94294}
  static constexpr IID handler = {0x28988174, 0xACE2, 0x5C15, {0xA0, 0xDF, 0x58, 0x0A, 0x26, 0xD9, 0x42, 0x94}};
};

template <>
struct AsyncOperationIids<UserConsentVerificationResult> {
  // IAsyncOperation<UserConsentVerificationResult> {FD596FFD-2318-558F-9DBE-D21DF43764A5}
  static constexpr IID operation = {0xFD596FFD, 0x2318, 0x558F, {0x9D, 0xBE, 0xD2, 0x1D, 0xF4, 0x37, 0x64, 0xA5}};
  // AsyncOperationCompletedHandler<UserConsentVerificationResult> {0CFFC6C9-4C2B-5CD4-B38C-7B8DF3FF5AFB}
  static constexpr IID handler = {0x0CFFC6C9, 0x4C2B, 0x5CD4, {0xB3, 0x8C, 0x7B, 0x8D, 0xF3, 0xFF, 0x5A, 0xFB}};
};

}  // namespace lv::native::win::abi

#pragma GCC diagnostic pop
