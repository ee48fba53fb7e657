// The tests' main: every test fails on an error line it did not declare it
// expects (LogCapture::ExpectError), and on a declared one that never came.
#include <gtest/gtest.h>

#include "platform/log.h"

namespace {

class UndeclaredErrorsFail : public testing::EmptyTestEventListener {
  void OnTestStart(const testing::TestInfo&) override { bq::Log::TakeUndeclared(); }
  void OnTestEnd(const testing::TestInfo&) override {
    const std::vector<std::string> lines = bq::Log::TakeUndeclared();
    if (lines.empty()) return;
    std::string all;
    for (const std::string& l : lines) all += "\n  " + l;
    ADD_FAILURE() << "error lines this test did not declare (LogCapture::ExpectError):" << all;
  }
};

}  // namespace

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  // After the printer: the end of a test is told in reverse order, so the
  // failure is in the result the printer prints.
  testing::UnitTest::GetInstance()->listeners().Append(new UndeclaredErrorsFail);
  bq::Log::WatchUndeclaredErrors(true);
  return RUN_ALL_TESTS();
}
