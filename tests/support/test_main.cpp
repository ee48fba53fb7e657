// The tests' main: every test fails on an error line it did not declare it
// expects (LogCapture::ExpectError), and on a declared one that never came;
// and on anything it leaves in the home folder, which is an empty folder of
// its own for the whole run: no test touches the player's real data folder.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <system_error>

#include "platform/log.h"

namespace {

// HOME and XDG_DATA_HOME point into a fresh empty folder, for this process and the programs it runs.
class CleanHome : public testing::EmptyTestEventListener {
 public:
  CleanHome() {
    char tmpl[] = "/tmp/bq-home-XXXXXX";
    if (!mkdtemp(tmpl)) return;
    home_ = tmpl;
    setenv("HOME", home_.c_str(), 1);
    setenv("XDG_DATA_HOME", (home_ + "/.local/share").c_str(), 1);
  }
  ~CleanHome() override {
    std::error_code ec;
    if (!home_.empty()) std::filesystem::remove_all(home_, ec);
  }

 private:
  void OnTestEnd(const testing::TestInfo&) override {
    if (home_.empty()) return;
    std::string left;
    std::error_code ec;
    for (auto it = std::filesystem::recursive_directory_iterator(home_, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
      left += "\n  " + it->path().string();
    if (left.empty()) return;
    ADD_FAILURE() << "written into the home folder (a test's data folder is a temporary one, or in memory):" << left;
    // Emptied, so the next test is judged on its own.
    for (const auto& e : std::filesystem::directory_iterator(home_, ec)) std::filesystem::remove_all(e.path(), ec);
  }
  std::string home_;
};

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
  testing::UnitTest::GetInstance()->listeners().Append(new CleanHome);
  bq::Log::WatchUndeclaredErrors(true);
  return RUN_ALL_TESTS();
}
