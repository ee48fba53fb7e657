// The rotation played in one process, checked after every level (the long
// form, 50 levels with a memory check, runs from bench/run).
#include <gtest/gtest.h>

#include <filesystem>

#include <unistd.h>

#include "app/headless/soak.h"
#include "platform/log.h"

namespace bq {
namespace {

std::string TempDir(const char* tag) {
  auto dir = std::filesystem::temp_directory_path() / ("bq-" + std::string(tag) + "-" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  return dir.string();
}

TEST(Soak, TheRotationLosesNothing) {
  Options o;
  o.headless = o.autoplay = true;
  o.levels = 13;
  o.dataDir = TempDir("soak");
  o.seed = 1;
  o.report = nullptr;
  SoakFrontEnd front;
  LogCapture quiet(false);
  RunResult r = RunGame(o, front, &front);
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(front.levels, 13);
  for (auto& f : front.failures) ADD_FAILURE() << f;
  std::filesystem::remove_all(o.dataDir);
}

// The simulation steps fixed frames whatever the front end draws: drawing
// after every frame, every third frame, or twice per frame gives one world.
class PacedFrontEnd : public FrontEnd {
 public:
  explicit PacedFrontEnd(std::vector<int> pattern) : pattern_(std::move(pattern)) {}
  int FramesDue() override { return pattern_[i_++ % pattern_.size()]; }

 private:
  std::vector<int> pattern_;
  size_t i_ = 0;
};

TEST(Determinism, TheDigestDoesNotDependOnTheFrontEndsFrameRate) {
  std::vector<std::vector<int>> paces = {{1}, {3}, {0, 1}, {2, 0, 1, 4}};
  std::vector<uint64_t> digests;
  for (auto& pace : paces) {
    Options o;
    o.headless = o.autoplay = true;
    o.frames = 4000;
    o.dataDir = TempDir("pace");
    o.seed = 9;
    o.report = nullptr;
    PacedFrontEnd front(pace);
    LogCapture quiet(false);
    RunResult r = RunGame(o, front);
    ASSERT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.frames, 4000);
    digests.push_back(r.digest);
    std::filesystem::remove_all(o.dataDir);
  }
  for (size_t i = 1; i < digests.size(); ++i) EXPECT_EQ(digests[i], digests[0]) << "pace " << i;
}

}  // namespace
}  // namespace bq
