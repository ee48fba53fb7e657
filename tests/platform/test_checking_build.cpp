// The sanitized build is the checking build: an assert that fails there stops the program.
#include <gtest/gtest.h>

#include <cassert>

namespace {

TEST(CheckingBuildDeathTest, KeepsItsAsserts) {
#ifdef BQ_SANITIZED
  EXPECT_DEATH(assert(!"asserts are on"), "asserts are on");
#else
  GTEST_SKIP() << "asserts are kept in the sanitized build";
#endif
}

}  // namespace
