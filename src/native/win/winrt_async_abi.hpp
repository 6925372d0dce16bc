// The generic Windows Runtime asynchronous operation and its completion
// delegate, declared from their documented ABI (mingw-w64 declares them only
// for a few result types). Each instance has its own IID, given by
// AsyncOperationIids<TResult> next to the result type's own declarations.
#pragma once

#include <windows.h>
#include <asyncinfo.h>
#include <inspectable.h>

// COM interfaces are released through Release, never deleted through a base
// pointer, so they have no virtual destructor.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"

namespace lv::native::win::abi {

template <class TResult>
struct AsyncOperation;

// Windows.Foundation.AsyncOperationCompletedHandler`1
template <class TResult>
struct AsyncOperationCompletedHandler : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE Invoke(AsyncOperation<TResult>* operation, AsyncStatus status) = 0;
};

// Windows.Foundation.IAsyncOperation`1. TResult is an enumeration (carried as
// a 32-bit integer) or an interface pointer.
template <class TResult>
struct AsyncOperation : IInspectable {
  virtual HRESULT STDMETHODCALLTYPE put_Completed(AsyncOperationCompletedHandler<TResult>* handler) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Completed(AsyncOperationCompletedHandler<TResult>** handler) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetResults(TResult* results) = 0;
};

// Specialised for each result type: `operation` and `handler` IIDs.
template <class TResult>
struct AsyncOperationIids;

// {94EA2B94-E9CC-49E0-C0FF-EE64CA8F5B90}: objects that any thread may call.
inline constexpr IID kIidAgileObject = {0x94EA2B94, 0xE9CC, 0x49E0, {0xC0, 0xFF, 0xEE, 0x64, 0xCA, 0x8F, 0x5B, 0x90}};

}  // namespace lv::native::win::abi

#pragma GCC diagnostic pop
