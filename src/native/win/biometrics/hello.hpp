// Windows Hello through UserConsentVerifier (blocking pool only).
#pragma once

#include <wrl/client.h>

#include <optional>

#include "native/hello.hpp"
#include "native/win/biometrics/consent_verifier_abi.hpp"
#include "base/win/windows_error.hpp"
#include "native/win/winrt.hpp"

namespace lv::native::win {

using VerificationOperation = Microsoft::WRL::ComPtr<abi::AsyncOperation<abi::UserConsentVerificationResult>>;

WinResult<abi::UserConsentVerifierAvailability> check_hello_availability();

// With an owner that has a Win32 window handle: the window interop request,
// whose prompt that window owns (no plain request if the interop factory
// cannot be had). Otherwise the plain request.
WinResult<VerificationOperation> request_hello_verification(const std::optional<PromptOwner>& owner,
                                                            const HString& message);

WinResult<abi::UserConsentVerificationResult> verify_with_hello(VerificationJob job);

}  // namespace lv::native::win
