/*
 * Implements the owned runtime string, the activation-factory lookup and the event-based wait
 * behind wait_for_operation. The lookup may join the multithreaded apartment and retry once. The
 * wait checks the operation's status through IAsyncInfo and subscribes and blocks only while that
 * status is still Started.
 */
#include "native/win/winrt.hpp"

#include <roapi.h>
#include <winstring.h>

namespace lv::native::win {

using Microsoft::WRL::ComPtr;

WinResult<HString> HString::from(std::wstring_view text) {
  HString out;
  // An empty view yields a null HSTRING, the runtime's empty string.
  const HRESULT made = WindowsCreateString(text.data(), static_cast<UINT32>(text.size()), &out.value_);
  if (FAILED(made)) return com_error(made);
  return out;
}

HString& HString::operator=(HString&& other) noexcept {
  // Self-assignment is skipped, or the string would be deleted and then kept.
  if (this != &other) {
    WindowsDeleteString(value_);
    value_ = other.value_;
    other.value_ = nullptr;
  }
  return *this;
}

HString::~HString() { WindowsDeleteString(value_); }

WinResult<ComPtr<IUnknown>> activation_factory(std::wstring_view class_name, const IID& iid,
                                               ActivationFactoryLookup lookup, MtaUsageIncrement join_mta) {
  if (lookup == nullptr) lookup = RoGetActivationFactory;
  if (join_mta == nullptr) join_mta = CoIncrementMTAUsage;
  auto name = HString::from(class_name);
  if (!name.ok()) return std::move(name.error());

  void* factory = nullptr;
  HRESULT found = lookup(name.value().get(), iid, &factory);
  if (found == CO_E_NOTINITIALIZED) {
    // This thread has no apartment, and the blocking pool's threads, where
    // the lookups run, never make one: the process joins the multithreaded
    // apartment once, for the rest of its life.
    release_error_info();
    CO_MTA_USAGE_COOKIE cookie = nullptr;
    if (FAILED(join_mta(&cookie))) release_error_info();  // the second lookup tells
    // Reset so the null check below sees only what the second lookup wrote.
    factory = nullptr;
    found = lookup(name.value().get(), iid, &factory);
  }
  if (FAILED(found)) return com_error(found);
  if (factory == nullptr) return WindowsError{E_POINTER, nullptr};
  ComPtr<IUnknown> owned;
  // Attach keeps the lookup's reference rather than adding one.
  owned.Attach(static_cast<IUnknown*>(factory));
  return owned;
}

namespace detail {

WinStatus wait_until_ended(IInspectable* operation, const std::function<HRESULT(HANDLE event)>& subscribe) {
  ComPtr<IAsyncInfo> info;
  HRESULT done = operation->QueryInterface(__uuidof(IAsyncInfo), reinterpret_cast<void**>(info.GetAddressOf()));
  if (FAILED(done)) return com_error(done);
  AsyncStatus status = Started;
  done = info->get_Status(&status);
  if (FAILED(done)) return com_error(done);
  // Completed, Canceled and Error return at once, and GetResults then reports the outcome.
  if (status != Started) return std::monostate{};

  // Manual reset keeps the event set once it is signalled, so a completion that fires before the
  // wait begins is not lost.
  HANDLE event = CreateEventW(nullptr, TRUE, FALSE, nullptr);  // manual reset, not signalled, unnamed
  if (event == nullptr) return last_win32_error();
  done = subscribe(event);
  if (FAILED(done)) {
    WindowsError error = com_error(done);
    CloseHandle(event);
    return error;
  }
  if (WaitForSingleObject(event, INFINITE) == WAIT_FAILED) {
    WindowsError error = last_win32_error();
    CloseHandle(event);
    return error;
  }
  CloseHandle(event);
  return std::monostate{};
}

}  // namespace detail
}  // namespace lv::native::win
