// Windows Runtime plumbing shared by Windows Hello and the startup task: the
// activation-factory lookup and the blocking wait for an asynchronous
// operation. Both run on the runtime's blocking pool, never on the main
// thread or a task worker: a wait can last as long as a prompt stays open.
#pragma once

#include <windows.h>
#include <asyncinfo.h>
#include <combaseapi.h>
#include <hstring.h>
#include <wrl/client.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <string_view>
#include <type_traits>

#include "base/win/windows_error.hpp"
#include "native/win/winrt_async_abi.hpp"

namespace lv::native::win {

// An owned Windows Runtime string.
class HString {
 public:
  static WinResult<HString> from(std::wstring_view text);
  HString() = default;
  HString(HString&& other) noexcept : value_(other.value_) { other.value_ = nullptr; }
  HString& operator=(HString&& other) noexcept;
  HString(const HString&) = delete;
  HString& operator=(const HString&) = delete;
  ~HString();
  HSTRING get() const { return value_; }

 private:
  HSTRING value_ = nullptr;
};

using ActivationFactoryLookup = HRESULT(WINAPI*)(HSTRING class_id, REFIID iid, void** factory);
using MtaUsageIncrement = HRESULT(WINAPI*)(CO_MTA_USAGE_COOKIE* cookie);

// RoGetActivationFactory; on CO_E_NOTINITIALIZED the process joins the
// multithreaded apartment for good (CoIncrementMTAUsage, never released) and
// asks once more. A success without a factory is a failure too. The two calls
// can be replaced to exercise that road.
WinResult<Microsoft::WRL::ComPtr<IUnknown>> activation_factory(std::wstring_view class_name, const IID& iid,
                                                               ActivationFactoryLookup lookup = nullptr,
                                                               MtaUsageIncrement join_mta = nullptr);

template <class Interface>
WinResult<Microsoft::WRL::ComPtr<Interface>> activation_factory_as(std::wstring_view class_name, const IID& iid) {
  auto factory = activation_factory(class_name, iid);
  if (!factory.ok()) return std::move(factory.error());
  // The lookup handed back the `iid` interface itself.
  Microsoft::WRL::ComPtr<Interface> typed;
  typed.Attach(reinterpret_cast<Interface*>(factory.value().Detach()));
  return typed;
}

namespace detail {

// The completion delegate: sets the waiting thread's event. Deleted only by
// its own Release (hence no virtual destructor on the interface).
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"
template <class TResult>
class CompletionSignal final : public abi::AsyncOperationCompletedHandler<TResult> {
 public:
  explicit CompletionSignal(HANDLE event) : event_(event) {}
  CompletionSignal(const CompletionSignal&) = delete;
  CompletionSignal& operator=(const CompletionSignal&) = delete;

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (out == nullptr) return E_POINTER;
    if (IsEqualIID(iid, __uuidof(IUnknown)) || IsEqualIID(iid, abi::kIidAgileObject) ||
        IsEqualIID(iid, abi::AsyncOperationIids<TResult>::handler)) {
      *out = static_cast<abi::AsyncOperationCompletedHandler<TResult>*>(this);
      AddRef();
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return refs_.fetch_add(1) + 1; }
  ULONG STDMETHODCALLTYPE Release() override {
    const ULONG left = refs_.fetch_sub(1) - 1;
    if (left == 0) delete this;
    return left;
  }
  HRESULT STDMETHODCALLTYPE Invoke(abi::AsyncOperation<TResult>*, AsyncStatus) override {
    SetEvent(event_);
    return S_OK;
  }

 private:
  virtual ~CompletionSignal() = default;
  HANDLE event_;
  std::atomic<ULONG> refs_{1};
};
#pragma GCC diagnostic pop

// Waits, if the operation has not ended yet, until it has. Any failing step
// is the outcome.
WinStatus wait_until_ended(IInspectable* operation, const std::function<HRESULT(HANDLE event)>& subscribe);

}  // namespace detail

// Blocks the calling thread until `operation` has ended (no time limit), then
// answers GetResults: its value or its error. An operation already Completed,
// Canceled or in Error is not waited for.
template <class TResult>
WinResult<TResult> wait_for_operation(abi::AsyncOperation<TResult>* operation) {
  WinStatus ended = detail::wait_until_ended(operation, [operation](HANDLE event) {
    auto* signal = new detail::CompletionSignal<TResult>(event);
    const HRESULT put = operation->put_Completed(signal);
    signal->Release();  // the operation holds its own reference when it took it
    return put;
  });
  if (!ended.ok()) return std::move(ended.error());
  TResult results{};
  const HRESULT got = operation->GetResults(&results);
  if (FAILED(got)) return com_error(got);
  return results;
}

}  // namespace lv::native::win

namespace lv::native::win {

// A statics factory looked up once and then reused by every thread; a failed
// lookup is not kept, so the next call asks again.
template <class Interface>
class CachedFactory {
 public:
  CachedFactory(const wchar_t* class_name, const IID& iid) : class_name_(class_name), iid_(iid) {}
  WinResult<Microsoft::WRL::ComPtr<Interface>> get() {
    std::lock_guard lock(mutex_);
    if (factory_) return factory_;
    auto found = activation_factory_as<Interface>(class_name_, iid_);
    if (found.ok()) factory_ = found.value();
    return found;
  }

 private:
  std::mutex mutex_;
  const wchar_t* class_name_;
  IID iid_;
  Microsoft::WRL::ComPtr<Interface> factory_;
};

}  // namespace lv::native::win
