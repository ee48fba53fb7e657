// The data folder as one game's: a second process on it is refused and writes
// nothing; the lock goes with its process, a kill included, and outlives its
// folder; a file system without flock is locked by the lock file alone; what
// writes cut short by a kill left is tidied at start-up; nothing under levels/
// or pictures/ is written outside the folder through a link.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/prctl.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include <filesystem>
#include <map>

#include "app/picture_capture.h"
#include "faults/fault_support.h"
#include "platform/engine.h"
#include "platform/files.h"
#include "platform/log.h"
#include "platform/storage.h"
#include "support/sdk_log.h"

namespace bq {
namespace {

using testing::FileBytes;
using testing::FolderEntries;
using testing::RunProgram;

// Every file of a folder and its bytes.
std::map<std::string, std::string> Snapshot(const std::string& dir) {
  std::map<std::string, std::string> files;
  for (const auto& e : std::filesystem::recursive_directory_iterator(dir))
    files[e.path().string()] = e.is_regular_file() ? FileBytes(e.path().string()) : "(folder)";
  return files;
}

// A child process that holds the folder until it is killed.
pid_t HoldInChild(const std::string& dir) {
  int ready[2];
  if (pipe(ready) != 0) return -1;
  const pid_t pid = fork();
  if (pid == 0) {
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    DiskStorage storage(dir);
    const char ok = storage.Prepare() && storage.Claim() ? '1' : '0';
    if (write(ready[1], &ok, 1) != 1) _exit(3);
    for (;;) pause();
  }
  char ok = 0;
  close(ready[1]);
  const bool held = read(ready[0], &ok, 1) == 1 && ok == '1';
  close(ready[0]);
  return held ? pid : -1;
}

TEST(DataFolder, ASecondProcessIsRefusedInOneLineWritesNothingAndAKillFreesTheFolder) {
  const std::string binary = testing::GameBinary();
  if (binary.empty()) GTEST_SKIP() << "no game program (set BQ_BINARY)";
  testing::TempDataFolder data;
  // A folder a first game has played in, its event log about to rotate.
  testing::ProgramRun first = RunProgram(binary, {"--headless", "--autoplay", "--levels", "1", "--data-dir", data.dir});
  ASSERT_EQ(first.exitCode, 0) << first.err;
  ASSERT_TRUE(Files::WriteTextAtomic(data.dir + "/analytics.jsonl.1", "{\"old\":1}\n"));
  ASSERT_TRUE(Files::WriteTextAtomic(data.dir + "/analytics.jsonl", std::string(1024 * 1024 - 10, 'x') + "\n"));
  const pid_t holder = HoldInChild(data.dir);
  ASSERT_GT(holder, 0);
  const auto before = Snapshot(data.dir);
  const std::vector<std::vector<std::string>> runs = {
      {"--headless", "--autoplay", "--levels", "1", "--data-dir", data.dir},
      {"import", "/nowhere.png", "--data-dir", data.dir}};
  for (const auto& args : runs) {
    SCOPED_TRACE(args[0]);
    testing::ProgramRun run = RunProgram(binary, args);
    EXPECT_EQ(run.exitCode, 1);
    ASSERT_EQ(run.ErrLines().size(), 1u) << run.err;
    EXPECT_NE(run.err.find("cannot use the data folder: " + data.dir + " is in use by another process (" +
                           std::to_string(holder) + ")"),
              std::string::npos)
        << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_TRUE(Snapshot(data.dir) == before) << "the folder was written";
  }

  kill(holder, SIGKILL);
  waitpid(holder, nullptr, 0);
  testing::ProgramRun after = RunProgram(binary, {"--headless", "--autoplay", "--levels", "1", "--data-dir", data.dir});
  EXPECT_EQ(after.exitCode, 0) << after.err;
  // One rotation, by the one process: the old lines moved aside whole.
  EXPECT_TRUE(FileBytes(data.dir + "/analytics.jsonl.1") == std::string(1024 * 1024 - 10, 'x') + "\n");
}

// The program keeps its records on the disk: in the folder --data-dir names, else in the default
// one ($XDG_DATA_HOME/bramblequay), though a bare engine keeps them in memory.
TEST(DataFolder, TheProgramKeepsItsRecordsInTheDefaultFolderOrTheOneNamed) {
  const std::string binary = testing::GameBinary();
  if (binary.empty()) GTEST_SKIP() << "no game program (set BQ_BINARY)";
  testing::TempDataFolder data;
  testing::ProgramOptions options;
  options.env = {{"XDG_DATA_HOME", data.dir}};
  const std::vector<std::string> play = {"--headless", "--autoplay", "--levels", "1"};
  ASSERT_EQ(RunProgram(binary, play, options).exitCode, 0);
  EXPECT_TRUE(Files::Exists(data.dir + "/bramblequay/bramblequay.dat"));
  ASSERT_EQ(RunProgram(binary, {"--headless", "--autoplay", "--levels", "1", "--data-dir", data.dir + "/named"}, options)
                .exitCode,
            0);
  EXPECT_TRUE(Files::Exists(data.dir + "/named/bramblequay.dat"));
}

// A file system where flock is not to be had, as some network and container file systems are.
int NoFlock(int, int) {
  errno = ENOLCK;
  return -1;
}

struct LockKind {
  const char* what;
  int (*flock)(int, int);
};
const LockKind kLockKinds[] = {{"flock", ::flock}, {"lock file alone", NoFlock}};

// The flock call swapped for a test's length.
struct FlockAs {
  explicit FlockAs(int (*call)(int, int)) { detail::flockCall() = call; }
  ~FlockAs() { detail::flockCall() = ::flock; }
};

void Release(pid_t pid) {
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
}

// The folder deleted or replaced under a running game: the game takes the lock again on the
// folder as it is now, or, when a second game holds that one, writes nothing more there.
TEST(DataFolder, TheLockSurvivesItsFolder) {
  for (const LockKind& kind : kLockKinds) {
    SCOPED_TRACE(kind.what);
    FlockAs flock(kind.flock);
    testing::TempDataFolder data;
    LogCapture log;
    DiskStorage mine(data.dir);
    ASSERT_TRUE(mine.Prepare());
    ASSERT_TRUE(mine.Claim());

    // Deleted: the next change makes it again, locked, so a second game is refused.
    std::filesystem::remove_all(data.dir);
    ASSERT_TRUE(mine.Replace("a.txt", "1"));
    EXPECT_TRUE(log.Contains(data.dir + " was deleted while the game ran; the game holds it again"));
    EXPECT_LT(HoldInChild(data.dir), 0) << "a second game ran beside the first";

    // Deleted, and a second game made it first: nothing more is written there while that one plays.
    std::filesystem::remove_all(data.dir);
    const pid_t other = HoldInChild(data.dir);
    ASSERT_GT(other, 0);
    const auto before = Snapshot(data.dir);
    FileResult r = mine.Replace("a.txt", "2");
    EXPECT_FALSE(r);
    EXPECT_NE(r.error.find("cannot write in " + data.dir + ": it was replaced while this game ran, and " + data.dir +
                           " is in use by another process (" + std::to_string(other) + ")"),
              std::string::npos)
        << r.error;
    EXPECT_FALSE(mine.Append("log.jsonl", "{}"));
    EXPECT_FALSE(mine.Prepare("levels"));
    EXPECT_FALSE(mine.Remove(DiskStorage::kLockName));
    EXPECT_TRUE(Snapshot(data.dir) == before) << "written beside the second game";
    // Once that one has gone, the folder is this game's again.
    Release(other);
    ASSERT_TRUE(mine.Replace("a.txt", "3"));

    // Replaced by another folder: this game holds the new one and writes there.
    std::filesystem::rename(data.dir, data.dir + ".old");
    ASSERT_TRUE(Files::EnsureDirectory(data.dir));
    ASSERT_TRUE(mine.Replace("a.txt", "4"));
    EXPECT_TRUE(log.Contains(data.dir + " was replaced while the game ran"));
    EXPECT_EQ(FileBytes(data.dir + "/a.txt"), "4");
    EXPECT_EQ(FileBytes(data.dir + ".old/a.txt"), "3");
    EXPECT_LT(HoldInChild(data.dir), 0);
    // Its lock file alone removed: taken again as well.
    ASSERT_TRUE(Files::Delete(mine.PathOf(DiskStorage::kLockName)));
    ASSERT_TRUE(mine.Append("log.jsonl", "{}"));
    EXPECT_LT(HoldInChild(data.dir), 0);
    std::filesystem::remove_all(data.dir + ".old");
  }
}

// The same with the real program: a game whose folder was deleted under it makes it again with
// its lock, so a second game started on it is refused, as on a folder never deleted.
TEST(DataFolder, AGameWhoseFolderWasDeletedStillRefusesASecondOne) {
  const std::string binary = testing::GameBinary();
  if (binary.empty()) GTEST_SKIP() << "no game program (set BQ_BINARY)";
  testing::TempDataFolder data;
  int step = 0;
  testing::ProgramRun second;
  testing::ProgramOptions options;
  options.timeoutSeconds = 60;
  options.killWhen = [&] {
    if (step == 0 && Files::Exists(data.dir + "/bramblequay.dat")) {
      std::error_code ec;  // the game may be writing there meanwhile: tried again until it is gone
      std::filesystem::remove_all(data.dir, ec);
      if (!Files::Exists(data.dir)) step = 1;
    } else if (step == 1 && Files::Exists(data.dir)) {
      second = RunProgram(binary, {"--headless", "--frames", "5", "--data-dir", data.dir});
      step = 2;
    }
    return step == 2;
  };
  const testing::ProgramRun first =
      RunProgram(binary, {"--headless", "--autoplay", "--levels", "13", "--data-dir", data.dir}, options);
  ASSERT_EQ(step, 2) << "the first game never made its folder again: " << first.err;
  EXPECT_EQ(second.exitCode, 1) << second.err;
  EXPECT_NE(second.err.find(data.dir + " is in use by another process"), std::string::npos) << second.err;
}

// Without flock the lock file is the lock: it names its process, machine and start time, and is
// taken over only when that process is gone; the storage removes it when it goes.
TEST(DataFolder, WithoutFlockTheLockFileNamesItsProcessAndIsTakenOverOnlyOnceItIsGone) {
  FlockAs flock(NoFlock);
  testing::TempDataFolder data;
  ASSERT_TRUE(Files::EnsureDirectory(data.dir));
  const std::string lock = data.dir + "/" + DiskStorage::kLockName;
  char host[256] = {};
  gethostname(host, sizeof host - 1);

  const pid_t holder = HoldInChild(data.dir);
  ASSERT_GT(holder, 0);
  EXPECT_EQ(FileBytes(lock).rfind(std::to_string(holder) + " " + host + " ", 0), 0u) << FileBytes(lock);
  {
    DiskStorage second(data.dir);
    const FileResult r = second.Claim();
    EXPECT_FALSE(r);
    EXPECT_NE(r.error.find(data.dir + " is in use by another process (" + std::to_string(holder) + "), which holds " +
                           lock),
              std::string::npos)
        << r.error;
  }
  EXPECT_EQ(FileBytes(lock).rfind(std::to_string(holder) + " ", 0), 0u) << "a refused game leaves the lock alone";
  Release(holder);  // killed: its lock file stays, naming a process that is gone

  struct Left {
    const char* what;
    std::string text;
    bool takenOver;
  } cases[] = {
      {"a killed game's", FileBytes(lock), true},
      // pid 1 always runs, but not since the start time written: its number was taken again.
      {"a number taken again", std::string("1 ") + host + " 0\n", true},
      {"another machine's, which cannot be asked", "1 elsewhere 5\n", false},
      {"one left empty long ago", "", true},
      {"one just being written", "", false},
      {"one that names nobody", "nobody\n", true},
  };
  for (const Left& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(Files::WriteTextAtomic(lock, c.text));
    if (c.text.empty() && c.takenOver) {
      const timeval old[2] = {{1, 0}, {1, 0}};
      ASSERT_EQ(utimes(lock.c_str(), old), 0);
    }
    {
      DiskStorage next(data.dir);
      const FileResult r = next.Claim();
      EXPECT_EQ(r.ok, c.takenOver) << r.error;
      if (c.takenOver) {
        EXPECT_EQ(FileBytes(lock).rfind(std::to_string(getpid()) + " ", 0), 0u) << FileBytes(lock);
        EXPECT_LT(HoldInChild(data.dir), 0);
      } else {
        EXPECT_EQ(FileBytes(lock), c.text);
      }
    }
    EXPECT_EQ(Files::Exists(lock), !c.takenOver) << "the holder removes its lock file as it goes, and only its own";
    for (const std::string& name : FolderEntries(data.dir)) EXPECT_EQ(name.find(".gone"), std::string::npos) << name;
  }
}

TEST(DataFolder, TemporariesOfEveryKindLeftByAKillAreTidiedAtStartUp) {
  const std::string binary = testing::GameBinary();
  if (binary.empty()) GTEST_SKIP() << "no game program (set BQ_BINARY)";
  testing::TempDataFolder data;
  // The number of a process that has ended, and pid 1, which always runs.
  const pid_t gone = fork();
  if (gone == 0) _exit(0);
  waitpid(gone, nullptr, 0);
  const std::string dead = ".tmp" + std::to_string(gone) + ".1";
  const std::vector<std::string> stale = {".write-test" + dead, "settings.json" + dead, "levels/cat.txt" + dead,
                                          "pictures/Heart-1.png" + dead, "bramblequay.dat" + dead};
  const std::vector<std::string> kept = {"levels/dog.txt.tmp1.3", "levels/dog.txt", "pictures/notes.tmpx.1"};
  for (const char* folder : {"levels", "pictures"}) ASSERT_TRUE(Files::EnsureDirectory(data.dir + "/" + folder));
  for (const auto& name : stale) ASSERT_TRUE(Files::WriteTextAtomic(data.dir + "/" + name, "half"));
  for (const auto& name : kept) ASSERT_TRUE(Files::WriteTextAtomic(data.dir + "/" + name, "half"));

  testing::ProgramRun run = RunProgram(binary, {"--headless", "--frames", "2", "--data-dir", data.dir});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  for (const auto& name : stale) EXPECT_FALSE(Files::Exists(data.dir + "/" + name)) << name;
  for (const auto& name : kept) EXPECT_TRUE(Files::Exists(data.dir + "/" + name)) << name;
}

TEST(DataFolder, NothingUnderLevelsOrPicturesIsWrittenOutsideThroughALink) {
  Engine engine;
  testing::TempDataFolder data;
  const std::string outside = data.dir + "-outside";
  ASSERT_TRUE(Files::EnsureDirectory(outside));
  ASSERT_TRUE(Files::WriteTextAtomic(outside + "/victim.txt", "mine"));
  ASSERT_TRUE(Files::EnsureDirectory(data.dir + "/levels"));
  std::filesystem::create_symlink(outside + "/victim.txt", data.dir + "/levels/cat.txt");
  std::filesystem::create_symlink(outside, data.dir + "/pictures");
  Storage& storage = engine.storage();

  FileResult r = storage.Replace("levels/cat.txt", "level");
  EXPECT_FALSE(r);
  EXPECT_NE(r.error.find("symbolic link"), std::string::npos) << r.error;
  r = storage.Replace("pictures/Heart-1.png", "png");
  EXPECT_FALSE(r);
  EXPECT_NE(r.error.find("leads outside the data folder"), std::string::npos) << r.error;
  LogCapture log;
  log.ExpectError("picture not saved: ");
  PictureResult kept = KeepPicture("Heart", "png");
  EXPECT_FALSE(kept.saved);
  EXPECT_EQ(FolderEntries(outside), std::vector<std::string>{"victim.txt"});
  EXPECT_EQ(FileBytes(outside + "/victim.txt"), "mine");
  // A link inside the folder is followed as before.
  ASSERT_TRUE(Files::EnsureDirectory(data.dir + "/real"));
  std::filesystem::remove(data.dir + "/pictures");
  std::filesystem::create_symlink(data.dir + "/real", data.dir + "/pictures");
  EXPECT_TRUE(storage.Replace("pictures/Heart-1.png", "png"));
  EXPECT_EQ(FileBytes(data.dir + "/real/Heart-1.png"), "png");

  // A link that leads nowhere is named with its reason.
  std::filesystem::remove(data.dir + "/levels/cat.txt");
  std::filesystem::remove(data.dir + "/levels");
  std::filesystem::create_symlink(data.dir + "/gone", data.dir + "/levels");
  r = storage.Prepare("levels");
  EXPECT_EQ(r.error, "cannot create folder " + data.dir + "/levels: it is a symbolic link to " + data.dir +
                         "/gone, which does not exist");
  std::filesystem::remove_all(outside);
}

}  // namespace
}  // namespace bq
