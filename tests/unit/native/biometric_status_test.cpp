/*
 * Checks that the biometric status, for both availability values, dumps as compact JSON with
 * "available" written before "kind".
 */
#include <gtest/gtest.h>

#include "native/biometric_status.hpp"

namespace {

TEST(BiometricStatus, IsCompactJsonWithItsMembersInOrder) {
  EXPECT_EQ(lv::native::biometric_status_json(lv::native::biometric_status_from(true)).dump(),
            R"({"available":true,"kind":"windowsHello"})");
  EXPECT_EQ(lv::native::biometric_status_json(lv::native::biometric_status_from(false)).dump(),
            R"({"available":false,"kind":"none"})");
}

}  // namespace
