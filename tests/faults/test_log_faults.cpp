// The analytics log under faults: a disk that takes only part of a line, and a log that would
// grow without end. Every line in the file is whole, and the next record starts a line of its own.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <functional>

#include "faults/fault_support.h"
#include "platform/engine.h"
#include "platform/files.h"
#include "platform/json.h"
#include "platform/sdk_jsonl.h"
#include "support/sdk_log.h"
#include "support/file_faults.h"

namespace bq {
namespace {

using testing::FileBytes;

TEST(LogFaults, AShortWriteLeavesNoHalfLineAndTheNextRecordIsWhole) {
  rlimit before{};
  getrlimit(RLIMIT_FSIZE, &before);
  const std::string first(3000, 'a'), cut(2000, 'b'), next = "{\"after\":1}";
  struct Fault {
    const char* what;
    std::function<bool()> arrange;
    std::function<void()> undo;
  } faults[] = {
      {"injected short write",
       [] {
         Files::testing::InjectFault(Files::testing::Fault::FailWrite);
         return true;
       },
       [] {}},
      // The kernel takes the bytes up to the limit, then refuses the rest.
      {"file size limit",
       [&] {
         signal(SIGXFSZ, SIG_IGN);
         rlimit lim = before;
         lim.rlim_cur = 4096;
         return setrlimit(RLIMIT_FSIZE, &lim) == 0;
       },
       [&] {
         setrlimit(RLIMIT_FSIZE, &before);
         signal(SIGXFSZ, SIG_DFL);
       }},
  };
  for (const Fault& f : faults) {
    SCOPED_TRACE(f.what);
    testing::TempDataFolder data;
    ASSERT_TRUE(Files::EnsureDirectory(data.dir));
    const std::string path = data.dir + "/log.jsonl";
    ASSERT_TRUE(Files::AppendLine(path, first));
    ASSERT_TRUE(f.arrange());
    const FileResult r = Files::AppendLine(path, cut);
    f.undo();
    EXPECT_FALSE(r);
    EXPECT_NE(r.error.find(path), std::string::npos) << r.error;
    EXPECT_EQ(FileBytes(path), first + "\n") << "the part that went out is taken back";
    ASSERT_TRUE(Files::AppendLine(path, next));
    EXPECT_EQ(FileBytes(path), first + "\n" + next + "\n");
  }
}

TEST(LogFaults, TheLogIsRotatedAtItsSizeKeepingOneOldFile) {
  testing::TempDataFolder data;
  ASSERT_TRUE(Files::EnsureDirectory(data.dir));
  const std::string path = data.dir + "/log.jsonl";
  const std::string line(99, 'x');  // 100 bytes with its newline
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(Files::AppendLine(path, line, 300));
  EXPECT_EQ(FileBytes(path).size(), 300u) << "filled to the size exactly, not past it";
  EXPECT_FALSE(Files::Exists(path + ".1"));
  ASSERT_TRUE(Files::AppendLine(path, "4", 300));
  EXPECT_EQ(FileBytes(path), "4\n");
  EXPECT_EQ(FileBytes(path + ".1").size(), 300u);
  // The next rotation replaces the old file; a line longer than the size still goes out whole.
  const std::string big(500, 'y');
  ASSERT_TRUE(Files::AppendLine(path, big, 300));
  EXPECT_EQ(FileBytes(path), big + "\n");
  EXPECT_EQ(FileBytes(path + ".1"), "4\n");
  EXPECT_EQ(testing::FolderEntries(data.dir), (std::vector<std::string>{"log.jsonl", "log.jsonl.1"}));
}

// The analytics writer rotates at 1 MB, so the log of a long-played game stays bounded.
TEST(LogFaults, TheAnalyticsLogRotatesAtOneMegabyte) {
  Engine engine;
  testing::TempDataFolder data;
  ASSERT_TRUE(Files::EnsureDirectory(data.dir));
  const std::string path = detail::SdkLogPath();
  const std::string old = std::string(1024 * 1024 - 10, 'z') + "\n";
  ASSERT_TRUE(Files::WriteTextAtomic(path, old));
  bool warned = false;
  detail::AppendSdkRecord(Json{{"event", "x"}}, warned);
  EXPECT_FALSE(warned);
  EXPECT_EQ(FileBytes(path + ".1"), old);
  EXPECT_EQ(data.Records(), std::vector<Json>{Json({{"event", "x"}})});
}

}  // namespace
}  // namespace bq

namespace bq {
namespace {

// The analytics log is not the player's progress: a run whose every line fails still succeeds,
// while a run whose progress is not kept at its end says so and fails (SaveFaults).
TEST(LogFaults, AnAnalyticsLogThatCannotBeWrittenLeavesTheExitCodeAlone) {
  const std::string binary = testing::GameBinary();
  if (binary.empty()) GTEST_SKIP() << "no game program (set BQ_BINARY)";
  testing::TempDataFolder temp;
  ASSERT_TRUE(Files::EnsureDirectory(temp.dir + "/analytics.jsonl"));
  const testing::ProgramRun run =
      testing::RunProgram(binary, {"--headless", "--autoplay", "--levels", "1", "--data-dir", temp.dir});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.out.rfind("level 1 complete: Mushroom", 0), 0u) << run.out;
  EXPECT_NE(run.err.find("analytics events are not being recorded"), std::string::npos) << run.err;
}

}  // namespace
}  // namespace bq
