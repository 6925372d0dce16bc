/*
 * Windows Hello on Windows through the UserConsentVerifier runtime class. The verifier's statics
 * factory is kept in a function-local static and reused for the availability check and for the
 * plain verification request; the window interop factory is looked up per request. Each started
 * operation is waited on until Windows answers, which blocks the calling thread. The two task
 * functions at the end turn every error into none and pass the answer's raw enum value through.
 */
#include "native/win/biometrics/hello.hpp"

#include <utility>

#include "base/win/text.hpp"

namespace lv::native::win {
namespace {

CachedFactory<abi::UserConsentVerifierStatics>& verifier_statics() {
  static CachedFactory<abi::UserConsentVerifierStatics> factory(abi::kUserConsentVerifierClass,
                                                                abi::kIidUserConsentVerifierStatics);
  return factory;
}

WinResult<VerificationOperation> plain_request(const HString& message) {
  auto statics = verifier_statics().get();
  if (!statics.ok()) return std::move(statics.error());
  VerificationOperation operation;
  const HRESULT asked = statics.value()->RequestVerificationAsync(message.get(), operation.GetAddressOf());
  if (FAILED(asked)) return com_error(asked);
  // A successful call that still hands back no operation becomes an E_POINTER error, so the wait
  // below never receives a null operation.
  if (!operation) return WindowsError{E_POINTER, nullptr};
  return operation;
}

}  // namespace

WinResult<abi::UserConsentVerifierAvailability> check_hello_availability() {
  auto statics = verifier_statics().get();
  if (!statics.ok()) return std::move(statics.error());
  Microsoft::WRL::ComPtr<abi::AsyncOperation<abi::UserConsentVerifierAvailability>> operation;
  const HRESULT asked = statics.value()->CheckAvailabilityAsync(operation.GetAddressOf());
  if (FAILED(asked)) return com_error(asked);
  if (!operation) return WindowsError{E_POINTER, nullptr};
  return wait_for_operation(operation.Get());
}

WinResult<VerificationOperation> request_hello_verification(const std::optional<PromptOwner>& owner,
                                                            const HString& message) {
  HWND window = nullptr;
  // The owner is asked only when the optional holds a non-empty function; a null handle from it
  // falls back to the plain request.
  if (owner && *owner) window = static_cast<HWND>((*owner)());
  if (window == nullptr) return plain_request(message);

  // Looked up afresh for each verification and released right after the request.
  auto interop = activation_factory_as<abi::UserConsentVerifierInterop>(abi::kUserConsentVerifierClass,
                                                                        abi::kIidUserConsentVerifierInterop);
  if (!interop.ok()) return std::move(interop.error());
  void* started = nullptr;
  const HRESULT asked = interop.value()->RequestVerificationForWindowAsync(
      window, message.get(), abi::AsyncOperationIids<abi::UserConsentVerificationResult>::operation, &started);
  VerificationOperation operation;
  // Attached before the HRESULT is checked, so any operation returned alongside a failure is still
  // released by the ComPtr when this frame ends.
  operation.Attach(static_cast<abi::AsyncOperation<abi::UserConsentVerificationResult>*>(started));
  if (FAILED(asked)) return com_error(asked);
  if (!operation) return WindowsError{E_POINTER, nullptr};
  return operation;
}

WinResult<abi::UserConsentVerificationResult> verify_with_hello(VerificationJob job) {
  // A reason that cannot become an HSTRING fails here, before any prompt is shown.
  auto message = HString::from(to_utf16(job.reason));
  if (!message.ok()) return std::move(message.error());
  auto operation = request_hello_verification(job.owner, message.value());
  if (!operation.ok()) return std::move(operation.error());
  return wait_for_operation(operation.value().Get());
  // The operation, the message and the owner go with this frame.
}

}  // namespace lv::native::win

namespace lv::native {

std::optional<std::int32_t> hello_availability_task() {
  auto availability = win::check_hello_availability();
  if (!availability.ok()) return std::nullopt;
  // The raw value is kept, e.g. Available 0 equals kHelloAvailable, while DeviceBusy comes back as
  // 4 for the caller to compare.
  return static_cast<std::int32_t>(availability.value());
}

std::optional<std::int32_t> hello_verification_task(VerificationJob job) {
  auto result = win::verify_with_hello(std::move(job));
  if (!result.ok()) return std::nullopt;
  return static_cast<std::int32_t>(result.value());
}

}  // namespace lv::native
