/*
 * Checks that Result carries either a move-only value or an error with its exact message, and that
 * Status and value_or follow suit.
 */
#include "base/result.hpp"

#include <gtest/gtest.h>

#include <memory>

namespace lv {
namespace {

Result<std::unique_ptr<int>> make(bool ok) {
  if (!ok) return make_error("no value");
  return std::make_unique<int>(7);
}

TEST(Result, CarriesAValueOrTheExactErrorText) {
  auto good = make(true);
  ASSERT_TRUE(good.ok());
  EXPECT_EQ(**good, 7);
  // Calling value() on an rvalue Result is what lets the move-only unique_ptr be taken out.
  auto moved = std::move(good).value();
  EXPECT_EQ(*moved, 7);

  auto bad = make(false);
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error().message, "no value");

  Status fine;
  EXPECT_TRUE(fine.ok());
  Status failed = make_error("broken");
  EXPECT_EQ(failed.error().message, "broken");
  EXPECT_EQ(Result<int>(make_error("x")).value_or(3), 3);
}

}  // namespace
}  // namespace lv
