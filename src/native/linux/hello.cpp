// There is no Windows Hello here: availability and verification both read as
// "no" (the command still sets and clears its prompt flag around the call).
#include "native/hello.hpp"

namespace lv::native {

std::optional<std::int32_t> hello_availability_task() { return std::nullopt; }

std::optional<std::int32_t> hello_verification_task(VerificationJob) { return std::nullopt; }

}  // namespace lv::native
