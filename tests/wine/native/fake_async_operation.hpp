// A Windows Runtime asynchronous operation under the test's control: its
// status, when it completes, and what GetResults and put_Completed answer.
#pragma once

#include <windows.h>
#include <asyncinfo.h>

#include <atomic>
#include <mutex>

#include "native/win/winrt_async_abi.hpp"

namespace lv::test {

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"

// Implements both the operation interface and IAsyncInfo with one reference count, starting at 1
// for the creator. The destructor is private, so only Release frees the object.
template <class TResult>
class FakeAsyncOperation final : public lv::native::win::abi::AsyncOperation<TResult>, public IAsyncInfo {
 public:
  using Handler = lv::native::win::abi::AsyncOperationCompletedHandler<TResult>;

  // A failing results_code makes GetResults return it and get_ErrorCode report it.
  FakeAsyncOperation(AsyncStatus status, TResult results, HRESULT results_code = S_OK)
      : status_(status), results_(results), results_code_(results_code) {}
  FakeAsyncOperation(const FakeAsyncOperation&) = delete;
  FakeAsyncOperation& operator=(const FakeAsyncOperation&) = delete;

  // Set to a failing HRESULT to make put_Completed refuse before it touches the handler; the
  // counter is atomic because calls may come from other threads.
  HRESULT put_completed_answer = S_OK;
  std::atomic<int> put_completed_calls{0};

  // Ends a Started operation: Completed, then the handler runs (as Windows
  // does, on a thread of its own choosing).
  void complete() {
    // The handler is taken out under the lock and invoked outside it, so it can call get_Status
    // without locking the non-recursive mutex twice. Clearing handler_ means it runs at most once.
    Handler* handler = nullptr;
    {
      std::lock_guard lock(mutex_);
      status_ = Completed;
      handler = handler_;
      handler_ = nullptr;
    }
    if (handler != nullptr) {
      handler->Invoke(this, Completed);
      handler->Release();
    }
  }

  // IAsyncInfo gets its own base pointer; IUnknown, IInspectable and the operation's IID all get
  // the operation base, and each success adds a reference.
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    *out = nullptr;
    if (IsEqualIID(iid, __uuidof(IAsyncInfo))) {
      *out = static_cast<IAsyncInfo*>(this);
    } else if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, __uuidof(IInspectable)) ||
               IsEqualIID(iid, lv::native::win::abi::AsyncOperationIids<TResult>::operation)) {
      *out = static_cast<lv::native::win::abi::AsyncOperation<TResult>*>(this);
    } else {
      return E_NOINTERFACE;
    }
    AddRef();
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++refs_; }
  ULONG STDMETHODCALLTYPE Release() override {
    const ULONG left = --refs_;
    // Deletes itself when the last reference goes.
    if (left == 0) delete this;
    return left;
  }
  HRESULT STDMETHODCALLTYPE GetIids(ULONG*, IID**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetRuntimeClassName(HSTRING*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetTrustLevel(TrustLevel*) override { return E_NOTIMPL; }

  HRESULT STDMETHODCALLTYPE put_Completed(Handler* handler) override {
    ++put_completed_calls;
    if (FAILED(put_completed_answer)) return put_completed_answer;
    bool ended = false;
    {
      std::lock_guard lock(mutex_);
      // The reference taken here is released by complete, or right after the immediate call below.
      handler->AddRef();
      // While Started the handler is kept for complete; any other status invokes it at once, on
      // the caller's thread, with that status.
      if (status_ == Started) {
        handler_ = handler;
      } else {
        ended = true;
      }
    }
    if (ended) {
      handler->Invoke(this, status_);
      handler->Release();
    }
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_Completed(Handler**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetResults(TResult* results) override {
    if (FAILED(results_code_)) return results_code_;
    *results = results_;
    return S_OK;
  }

  HRESULT STDMETHODCALLTYPE get_Id(UINT32* id) override {
    *id = 1;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_Status(AsyncStatus* status) override {
    std::lock_guard lock(mutex_);
    *status = status_;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_ErrorCode(HRESULT* code) override {
    *code = results_code_;
    return S_OK;
  }
  // Cancel and Close change nothing, status included.
  HRESULT STDMETHODCALLTYPE Cancel() override { return S_OK; }
  HRESULT STDMETHODCALLTYPE Close() override { return S_OK; }

 private:
  ~FakeAsyncOperation() = default;
  std::mutex mutex_;
  AsyncStatus status_;
  TResult results_;
  HRESULT results_code_;
  Handler* handler_ = nullptr;
  std::atomic<ULONG> refs_{1};
};

#pragma GCC diagnostic pop

}  // namespace lv::test
