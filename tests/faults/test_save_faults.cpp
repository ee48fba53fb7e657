// The save file under faults: a process killed at any moment of a save, and a
// disk that cannot take the new file. Either way the file on disk is the old
// record or the new one, whole, and the game goes on.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <random>
#include <sstream>
#include <thread>

#include "app/game_runner.h"
#include "app/headless/headless_front_end.h"
#include "app/scene_find.h"
#include "faults/fault_support.h"
#include "game/game_manager.h"
#include "game/player_data.h"
#include "platform/engine.h"
#include "platform/files.h"
#include "platform/json.h"
#include "platform/log.h"
#include "platform/storage.h"
#include "support/file_faults.h"
#include "support/sdk_log.h"
#include "ui/save_notice.h"

namespace bq {
namespace {

using testing::FileBytes;
using testing::FolderEntries;

// Record k of a saving loop. Odd and even records differ in length and every
// value carries k, so a file mixed from two writes matches neither.
PlayerData Record(int k, size_t shortList = 400, size_t longList = 4000) {
  PlayerData d;
  d.level = k;
  d.coins = static_cast<float>(k) + 0.5f;
  d.unlockedWeapons.assign(k % 2 ? longList : shortList, k);
  return d;
}

bool IsTemporary(const std::string& name) { return name.rfind("bramblequay.dat.tmp", 0) == 0; }

TEST(SaveFaults, AProcessKilledAtAnyMomentOfASaveLeavesTheOldOrTheNewFileWhole) {
  Engine engine;  // the progress record belongs to a game world
  testing::TempDataFolder data;
  ASSERT_TRUE(Files::EnsureDirectory(data.dir));
  const std::string path = GameManager::filePath();
  GameManager::PlayerData() = Record(0);
  ASSERT_TRUE(GameManager::Save());

  const unsigned seed = std::random_device{}();
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 rng(seed);
  // A save here takes about a millisecond (most of it in fsync): kills land
  // before, inside and between saves.
  std::uniform_int_distribution<int> delayMicros(0, 4000);
  int last = 0, advanced = 0, midWrite = 0;
  for (int kill = 0; kill < 200; ++kill) {
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      prctl(PR_SET_PDEATHSIG, SIGKILL);
      // Saves back to back from the next record on; a failed save ends the child with 3.
      for (int k = last + 1; k < last + 100000; ++k) {
        GameManager::PlayerData() = Record(k);
        if (!GameManager::Save()) _exit(3);
      }
      _exit(4);
    }
    std::this_thread::sleep_for(std::chrono::microseconds(delayMicros(rng)));
    ::kill(pid, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the saving child ended by itself";

    SCOPED_TRACE("kill " + std::to_string(kill));
    const std::string text = FileBytes(path);
    PlayerData got;
    std::string why;
    ASSERT_TRUE(FromJson(text, got, why)) << why << ": " << text.substr(0, 80);
    ASSERT_EQ(text, ToJson(Record(got.level))) << "not one whole record";
    ASSERT_GE(got.level, last) << "went back to an older record";
    advanced += got.level > last;
    last = got.level;
    bool temporary = false;
    for (const std::string& name : FolderEntries(data.dir)) {
      ASSERT_TRUE(name == "bramblequay.dat" || IsTemporary(name)) << name;
      temporary |= IsTemporary(name) && name.find(".tmp" + std::to_string(pid) + ".") != std::string::npos;
    }
    midWrite += temporary;
  }
  // Without these the kills would prove nothing: some must cut a save short,
  // some must come after a save went through.
  EXPECT_GT(midWrite, 0);
  EXPECT_GT(advanced, 0);

  // The files cut short are left beside the save, never read as it, and
  // cleared at the next start-up.
  EXPECT_EQ(ToJson(GameManager::Load()), ToJson(Record(last)));
  EXPECT_EQ(FolderEntries(data.dir), std::vector<std::string>{"bramblequay.dat"});
}

TEST(SaveFaults, StaleTemporaryFilesOfLiveProcessesAreKept) {
  Engine engine;  // the progress record belongs to a game world
  testing::TempDataFolder data;
  ASSERT_TRUE(Files::EnsureDirectory(data.dir));
  const std::string path = GameManager::filePath();
  // pid 1 is always running: its write may be under way.
  const std::string live = path + ".tmp1.7", mine = path + ".tmp" + std::to_string(getpid()) + ".1";
  const std::string other = data.dir + "/notes.tmp99.1", odd = path + ".tmpx.1";
  for (const std::string& f : {live, mine, other, odd}) ASSERT_TRUE(Files::WriteTextAtomic(f, "{"));
  EXPECT_EQ(Files::RemoveStaleTemporaries(path), 1);
  EXPECT_FALSE(Files::Exists(mine));
  for (const std::string& f : {live, other, odd}) EXPECT_TRUE(Files::Exists(f)) << f;
}

// Values a record cannot hold would come back changed at the next save (a
// huge float as null, a huge unsigned wrapped to -1): they are refused.
TEST(SaveFaults, ValuesThatWouldNotSurviveTheNextSaveAreRefused) {
  struct Case {
    const char* text;
    bool ok;
  } cases[] = {
      {R"({"level":18446744073709551615})", false}, {R"({"level":9223372036854775808})", false},
      {R"({"level":2147483648})", false},           {R"({"level":2147483647})", true},
      {R"({"coins":1e39})", false},                 {R"({"giftUnlockedPercent":-1e39})", false},
      {R"({"coins":1e9})", true},                   {R"({"coins":-0.0,"unlockedWeapons":[2147483647]})", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    PlayerData read, back;
    std::string why;
    ASSERT_EQ(FromJson(c.text, read, why), c.ok) << why;
    if (!c.ok) continue;
    ASSERT_TRUE(FromJson(ToJson(read), back, why)) << ToJson(read);
    EXPECT_EQ(ToJson(back), ToJson(read));
  }
}

// One way for the disk to refuse the new file; `undo` makes room again.
struct DiskFault {
  const char* what;
  const char* reason;  // as the error reports it
  bool onTmpfs;        // the data folder is on the small tmpfs
  std::function<bool(const std::string& dataDir)> arrange;
  std::function<void()> undo;
};

TEST(SaveFaults, ADiskThatCannotTakeTheNewFileKeepsTheOldOneAndPlayGoesOn) {
  Engine engine;  // the progress record belongs to a game world
  testing::Tmpfs tmpfs(64 * 1024);
  rlimit before{};
  getrlimit(RLIMIT_FSIZE, &before);
  const DiskFault faults[] = {
      {"injected short write", "No space left on device", false,
       [](const std::string&) {
         Files::testing::InjectFault(Files::testing::Fault::FailWrite);
         return true;
       },
       [] {}},
      {"file size limit", "File too large", false,
       [&](const std::string&) {
         signal(SIGXFSZ, SIG_IGN);
         rlimit lim = before;
         lim.rlim_cur = 4096;
         return setrlimit(RLIMIT_FSIZE, &lim) == 0;
       },
       [&] {
         setrlimit(RLIMIT_FSIZE, &before);
         signal(SIGXFSZ, SIG_DFL);
       }},
      {"full file system", "No space left on device", true,
       [&](const std::string& dir) { return tmpfs.Fill(dir + "/filler"); },
       [&] { Files::Delete(tmpfs.dir + "/data/filler"); }},
  };
  for (const DiskFault& f : faults) {
    SCOPED_TRACE(f.what);
    testing::TempDataFolder temp;
    if (f.onTmpfs && !tmpfs.mounted()) {
      std::printf("[  SKIPPED ] %s: cannot mount a tmpfs here\n", f.what);
      continue;
    }
    const std::string dir = f.onTmpfs ? tmpfs.dir + "/data" : temp.dir;
    Files::SetPersistentDataPath(dir);
    ASSERT_TRUE(Files::EnsureDirectory(dir));
    GameManager::PlayerData() = Record(2);
    ASSERT_TRUE(GameManager::Save());
    const std::string old = FileBytes(GameManager::filePath());

    GameManager::PlayerData() = Record(3);  // 8 KB: more than any of the faults lets through
    ASSERT_TRUE(f.arrange(dir));
    LogCapture log;
    log.ExpectError("progress not saved");
    const bool saved = GameManager::Save();
    f.undo();
    EXPECT_FALSE(saved);
    ASSERT_EQ(log.lines().size(), 1u) << ::testing::PrintToString(log.lines());
    EXPECT_EQ(log.lines()[0], "error: progress not saved: cannot write " + GameManager::filePath() + ": " + f.reason);
    EXPECT_EQ(FileBytes(GameManager::filePath()), old);
    for (const std::string& name : FolderEntries(dir)) EXPECT_FALSE(IsTemporary(name)) << name;

    // The player is told, in the system's words, until a save goes through.
    EXPECT_EQ(engine.storage().Unkept(), std::string("progress not saved: ") + f.reason);
    // Once there is room the next save goes through.
    EXPECT_TRUE(GameManager::Save());
    EXPECT_EQ(FileBytes(GameManager::filePath()), ToJson(Record(3)));
    EXPECT_EQ(engine.storage().Unkept(), "");
  }
}

// The real program with a disk that takes its start-up probe and its event log
// but not the save: it says so once and plays on from the progress it holds,
// so each level completed is the next level, not the first one again.
TEST(SaveFaults, TheGameLogsAFailedSaveAndPlaysOn) {
  const std::string binary = testing::GameBinary();
  if (binary.empty()) GTEST_SKIP() << "no game program (set BQ_BINARY)";
  // An old save larger than the space left: 1,500 list entries make ~9 KB.
  PlayerData old;
  old.unlockedWeapons.assign(1500, 11111);
  const std::string oldText = ToJson(old);
  struct Case {
    const char* what;
    const char* reason;
    bool onTmpfs;
    size_t room = 8192;  // left on the tmpfs: two pages take the lock and the start-up probe
  } cases[] = {{"file size limit", "File too large", false},
               {"full file system", "No space left on device", true},
               {"file system full at start-up", "No space left on device", true, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testing::TempDataFolder temp;
    testing::Tmpfs tmpfs(64 * 1024);
    testing::ProgramOptions options;
    std::string dir = temp.dir;
    if (c.onTmpfs) {
      if (!tmpfs.mounted()) {
        std::printf("[  SKIPPED ] %s: cannot mount a tmpfs here\n", c.what);
        continue;
      }
      dir = tmpfs.dir + "/data";
    } else {
      options.fileSizeLimit = 4096;
    }
    ASSERT_TRUE(Files::EnsureDirectory(dir));
    ASSERT_TRUE(Files::WriteTextAtomic(dir + "/bramblequay.dat", oldText));
    if (c.onTmpfs) {
      ASSERT_TRUE(tmpfs.Fill(dir + "/filler", c.room));
    }

    testing::ProgramRun run =
        RunProgram(binary, {"--headless", "--autoplay", "--levels", "3", "--data-dir", dir}, options);
    // Played on to the end, and the end says what was not kept.
    EXPECT_EQ(run.exitCode, 1) << run.err;
    EXPECT_NE(run.err.find("bramblequay: the run ends with progress not kept: progress not saved: " +
                           std::string(c.reason)),
              std::string::npos)
        << run.err;
    EXPECT_EQ(run.out.rfind("level 1 complete: Mushroom", 0), 0u) << run.out;
    EXPECT_NE(run.out.find("\nlevel 2 complete: Heart"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("\nlevel 3 complete: Apple"), std::string::npos) << run.out;
    const std::string line = "error: progress not saved: cannot write " + dir + "/bramblequay.dat: " + c.reason;
    // Said once, though every counted coin tries again.
    const std::vector<std::string> lines = run.ErrLines();
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [](const std::string& l) { return l.find("error: progress not saved") != std::string::npos; }), 1)
        << run.err;
    EXPECT_NE(run.err.find(line), std::string::npos) << run.err;
    if (c.room == 0) {
      EXPECT_NE(run.err.find("warning: the data folder has no room (cannot write " + dir + "/.write-test: " + c.reason +
                             "); playing on"),
                std::string::npos)
          << run.err;
    }
    EXPECT_EQ(FileBytes(dir + "/bramblequay.dat"), oldText);
    for (const std::string& name : FolderEntries(dir)) EXPECT_FALSE(IsTemporary(name)) << name;
    // The event log ran out of room too, and holds whole lines only.
    const std::string log = FileBytes(dir + "/analytics.jsonl");
    if (c.room > 0) {
      ASSERT_FALSE(log.empty());
      EXPECT_EQ(log.back(), '\n');
    }
    std::istringstream logLines(log);
    for (std::string l; std::getline(logLines, l);) EXPECT_TRUE(Json::parse(l, nullptr, false).is_object()) << l;
  }
}

// A disk found full at start-up: the game plays, the notice says why nothing is kept, and it goes
// once room comes back and the progress is kept.
TEST(SaveFaults, ADiskFullAtStartUpPlaysOnWithTheNoticeUntilThereIsRoom) {
  testing::Tmpfs tmpfs(64 * 1024);
  if (!tmpfs.mounted()) GTEST_SKIP() << "cannot mount a tmpfs here";
  const std::string dir = tmpfs.dir + "/data";
  ASSERT_TRUE(Files::EnsureDirectory(dir));
  ASSERT_TRUE(tmpfs.Fill(dir + "/filler", 0));
  LogCapture log(false);
  Options o;
  o.headless = o.autoplay = true;
  o.dataDir = dir;
  o.report = nullptr;
  HeadlessFrontEnd front(540, 960);
  GameSession session(o, front);
  ASSERT_TRUE(session.Start()) << session.result().exitCode;
  auto notice = [] { return FindInScene<SaveNotice>([](GameObject&, SaveNotice&) { return true; }); };
  for (int i = 0; i < 5; ++i) session.Step();
  ASSERT_NE(notice(), nullptr);
  EXPECT_TRUE(notice()->notice->activeSelf());
  EXPECT_NE(notice()->label->text.find("No space left on device"), std::string::npos) << notice()->label->text;

  ASSERT_TRUE(Files::Delete(dir + "/filler"));
  for (int i = 0; i < 60 * 60 && !Files::Exists(dir + "/bramblequay.dat"); ++i) session.Step();
  EXPECT_TRUE(Files::Exists(dir + "/bramblequay.dat")) << "the first coin counted is saved";
  EXPECT_FALSE(notice()->notice->activeSelf()) << notice()->label->text;
  EXPECT_EQ(session.Finish().exitCode, 0);
}

}  // namespace
}  // namespace bq
