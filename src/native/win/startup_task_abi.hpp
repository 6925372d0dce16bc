// Windows.ApplicationModel.StartupTask, declared from its documented ABI (not
// in mingw-w64's headers), cut to the methods we call; slots we never call
// are declared only to keep each table's order.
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

// StartupTaskState: Disabled 0, DisabledByUser 1, Enabled 2, DisabledByPolicy 3, EnabledByPolicy 4.
enum class StartupTaskState : std::int32_t {};

inline constexpr const wchar_t* kStartupTaskClass = L"Windows.ApplicationModel.StartupTask";
// IStartupTaskStatics {EE5B60BD-A148-41A7-B26E-E8B88A1E62F8}
inline constexpr IID kIidStartupTaskStatics = {0xEE5B60BD, 0xA148, 0x41A7, {0xB2, 0x6E, 0xE8, 0xB8, 0x8A, 0x1E, 0x62, 0xF8}};

struct StartupTask : IInspectable {
  virtual HRESULT STDMETHODCALLTYPE RequestEnableAsync(AsyncOperation<StartupTaskState>** operation) = 0;
  virtual HRESULT STDMETHODCALLTYPE Disable() = 0;
  virtual HRESULT STDMETHODCALLTYPE get_State(StartupTaskState* state) = 0;
};

struct StartupTaskStatics : IInspectable {
  virtual HRESULT STDMETHODCALLTYPE GetForCurrentPackageAsync(void** operation) = 0;  // not called
  virtual HRESULT STDMETHODCALLTYPE GetAsync(HSTRING task_id, AsyncOperation<StartupTask*>** operation) = 0;
};

template <>
struct AsyncOperationIids<StartupTask*> {
  // IAsyncOperation<StartupTask> {CBEC7A4E-A046-5330-873D-0FCE228792FA}
  static constexpr IID operation = {0xCBEC7A4E, 0xA046, 0x5330, {0x87, 0x3D, 0x0F, 0xCE, 0x22, 0x87, 0x92, 0xFA}};
  // AsyncOperationCompletedHandler<StartupTask> {741F7697-2452-5C80-83C6-3B6F822B904C}
  static constexpr IID handler = {0x741F7697, 0x2452, 0x5C80, {0x83, 0xC6, 0x3B, 0x6F, 0x82, 0x2B, 0x90, 0x4C}};
};

template <>
struct AsyncOperationIids<StartupTaskState> {
  // IAsyncOperation<StartupTaskState> {5239A934-80E2-518F-B819-1F316F379A3F}
  static constexpr IID operation = {0x5239A934, 0x80E2, 0x518F, {0xB8, 0x19, 0x1F, 0x31, 0x6F, 0x37, 0x9A, 0x3F}};
  // AsyncOperationCompletedHandler<StartupTaskState> {70A0BF67-19E8-5A86-A32E-3C9863825A04}
  static constexpr IID handler = {0x70A0BF67, 0x19E8, 0x5A86, {0xA3, 0x2E, 0x3C, 0x98, 0x63, 0x82, 0x5A, 0x04}};
};

}  // namespace lv::native::win::abi

#pragma GCC diagnostic pop
