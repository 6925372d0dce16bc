#include <gtest/gtest.h>

#include "native/biometric_status.hpp"

namespace {

TEST(BiometricStatus, IsCompactJsonWithItsMembersInOrder) {
  EXPECT_EQ(lv::native::serialize_biometric_status(lv::native::biometric_status_from(true)),
            R"({"available":true,"kind":"windowsHello"})");
  EXPECT_EQ(lv::native::serialize_biometric_status(lv::native::biometric_status_from(false)),
            R"({"available":false,"kind":"none"})");
}

}  // namespace
