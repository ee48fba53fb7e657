// Moving progress between devices: a backup of one data folder merged into
// another keeps the best of both (the merge table below), says what it changes,
// and a restore stopped at any write leaves the folder as before or as after.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>

#include "content/data_backup.h"
#include "content/level_file.h"
#include "game/gallery_record.h"
#include "game/game_manager.h"
#include "game/level_progress.h"
#include "game/player_data.h"
#include "platform/engine.h"
#include "platform/storage.h"
#include "ui/bead_editor.h"

namespace bq {
namespace {

// A folder on the disk whose writes stop for good after `writesLeft` of them, as a process
// killed there would: nothing after the stop reaches the folder.
class StoppingStorage : public Storage {
 public:
  StoppingStorage(std::string dir, int writesLeft) : inner_(std::move(dir)), left_(writesLeft) {}
  const std::string& location() const override { return inner_.location(); }

 protected:
  FileResult Stopped() { return {false, "stopped"}; }
  bool Go() { return left_ < 0 || left_-- > 0; }
  FileResult DoPrepare(const std::string& f) override { return inner_.Prepare(f); }
  bool DoExists(const std::string& n) override { return inner_.Exists(n); }
  FileResult DoRead(const std::string& n, std::string& out, size_t max) override { return inner_.Read(n, out, max); }
  FileResult DoReplace(const std::string& n, std::string_view t) override { return Go() ? inner_.Replace(n, t) : Stopped(); }
  FileResult DoAppend(const std::string& n, std::string_view l, size_t r) override { return Go() ? inner_.Append(n, l, r) : Stopped(); }
  FileResult DoRemove(const std::string& n) override { return Go() ? inner_.Remove(n) : Stopped(); }
  FileResult DoRename(const std::string& a, const std::string& b) override { return Go() ? inner_.Rename(a, b) : Stopped(); }
  std::vector<std::string> DoList(const std::string& f) override { return inner_.List(f); }

 private:
  DiskStorage inner_;
  int left_;
};

using Folder = std::map<std::string, std::string>;

class DataBackupTest : public ::testing::Test {
 protected:
  Engine engine;
  std::string root;
  void SetUp() override {
    char tmpl[] = "/tmp/bq_backup_XXXXXX";
    ASSERT_TRUE(mkdtemp(tmpl));
    root = tmpl;
  }
  void TearDown() override {
    engine.SetStorage(nullptr);
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
  }
  // The engine's data folder becomes `name` under the test's root, stopping after `writes` writes.
  void Use(const std::string& name, int writes = -1) {
    engine.SetStorage(std::make_unique<StoppingStorage>(root + "/" + name, writes));
    ASSERT_TRUE(engine.storage().Prepare());
    ASSERT_TRUE(engine.storage().Prepare("levels"));
  }
  void Put(const std::string& file, const std::string& bytes) { ASSERT_TRUE(engine.storage().Replace(file, bytes)); }
  Folder Files() {
    Folder f;
    for (const std::string& folder : {std::string(), std::string("levels")})
      for (const std::string& n : engine.storage().List(folder)) {
        const std::string name = folder.empty() ? n : folder + "/" + n;
        engine.storage().Read(name, f[name]);
      }
    return f;
  }
  static std::string Save(int level, float coins, bool tutorial = false) {
    PlayerData d;
    d.level = level, d.coins = coins, d.tutorial = tutorial;
    return ToJson(d);
  }
  static std::string Gallery(std::map<std::string, double> best, std::set<int64_t> days = {}) {
    GalleryRecord g;
    for (auto& [path, t] : best) g.finished[path] = {t, 20000};
    g.dailyDays = days;
    return ToJson(g);
  }
  static std::string HalfWay(int level, const std::string& name, int filled, double seconds) {
    LevelProgressRecord r;
    r.level = level, r.name = name, r.beads = 50, r.grid = "00000000000000aa", r.seconds = seconds;
    for (int i = 0; i < filled; ++i) r.filled.push_back(i);
    return ToJson(r);
  }
  Backup BackupOf(const std::string& name) {
    Use(name);
    Backup b;
    std::string why;
    EXPECT_TRUE(CollectBackup(b, why)) << why;
    return b;
  }
};

const char* kPicture = "name Dot\ngroup 1 200 0 0 red\ngroup 2 0 0 200 blue\ngrid\n12\n";
const char* kOtherPicture = "name Dot\ngroup 1 0 200 0 green\ngroup 2 0 0 200 blue\ngrid\n21\n";

TEST_F(DataBackupTest, AMergeKeepsTheBestOfBothAndNeverLowersAnything) {
  // The other device: further in the rotation, fewer coins, one finish faster, one of its own.
  Use("there");
  Put("bramblequay.dat", Save(6, 120));
  Put("gallery.json", Gallery({{"Library/animals/Fox", 30}, {"Library/food/Pizza", 50}}, {20001}));
  Put("level-progress.json", HalfWay(6, "Owl", 10, 40));
  Put("picture-progress-aa.json", HalfWay(6, "Fox", 5, 20));
  Put("picture-progress-bb.json", HalfWay(6, "Cat", 30, 90));
  Put("levels/Dot.txt", kOtherPicture);
  Put("levels/Same.txt", kPicture);
  Put("analytics.jsonl", "{}\n");
  const Backup backup = BackupOf("there");
  for (const auto& f : backup.files) EXPECT_NE(f.name, "analytics.jsonl");

  // This device: behind in the rotation, more coins, one finish faster, its own picture of that name.
  Use("here");
  Put("bramblequay.dat", Save(2, 900, true));
  Put("settings.json", "{\"muted\":true}");
  Put("gallery.json", Gallery({{"Library/animals/Fox", 45}, {"Library/animals/Owl", 12}}, {20000}));
  Put("level-progress.json", HalfWay(2, "Apple", 20, 30));
  Put("picture-progress-aa.json", HalfWay(2, "Fox", 9, 60));
  Put("picture-progress-bb.json", HalfWay(2, "Cat", 3, 10));
  Put("levels/Dot.txt", kPicture);
  RestorePlan plan;
  std::string why;
  ASSERT_TRUE(PlanRestore(backup, plan, why)) << why;
  ASSERT_TRUE(ApplyRestore(plan, why)) << why;
  Folder after = Files();

  PlayerData save;
  ASSERT_TRUE(FromJson(after["bramblequay.dat"], save, why)) << why;
  EXPECT_EQ(save.level, 6);        // the higher level
  EXPECT_EQ(save.coins, 900);      // the higher total, never the sum
  EXPECT_FALSE(save.tutorial);     // done on one side is done
  EXPECT_EQ(after["settings.json"], "{\"muted\":true}");  // this device's own
  GalleryRecord g;
  ASSERT_TRUE(FromJson(after["gallery.json"], g, why)) << why;
  EXPECT_EQ(g.finished.size(), 3u);
  EXPECT_EQ(g.finished["Library/animals/Fox"].bestTime, 30);  // the shorter of both
  EXPECT_EQ(g.finished["Library/animals/Owl"].bestTime, 12);
  EXPECT_EQ(g.dailyDays, (std::set<int64_t>{20000, 20001}));
  // Half-way: the rotation's record of the level the merged save stands at; each picture's further on.
  EXPECT_EQ(after["level-progress.json"], HalfWay(6, "Owl", 10, 40));
  EXPECT_EQ(after["picture-progress-aa.json"], HalfWay(2, "Fox", 9, 60));  // newer here
  EXPECT_EQ(after["picture-progress-bb.json"], HalfWay(6, "Cat", 30, 90));  // newer there
  // Pictures: the same picture once, another of a taken name beside it.
  EXPECT_EQ(after["levels/Dot.txt"], kPicture);
  EXPECT_EQ(after["levels/Dot-2.txt"], kOtherPicture);
  EXPECT_EQ(after.count("levels/Same.txt"), 0u);
  EXPECT_EQ(after.count(kPendingRestoreFile), 0u);

  // Restoring again changes nothing.
  ASSERT_TRUE(PlanRestore(backup, plan, why)) << why;
  EXPECT_TRUE(plan.writes.empty());
}

TEST_F(DataBackupTest, TheEditorsDraftComesAlongAndTwoDraftsAreBothKept) {
  BeadSketch theirs(8, 8), mine(10, 10);
  theirs.Paint(1, 1, 0), theirs.Paint(2, 1, 3);
  mine.Paint(0, 0, 2);
  Use("there");
  Put(BeadEditor::kDraftFile, theirs.DraftJson("boat"));
  const Backup backup = BackupOf("there");

  // No draft here: theirs becomes this device's draft.
  Use("empty");
  RestorePlan plan;
  std::string why;
  ASSERT_TRUE(PlanRestore(backup, plan, why)) << why;
  ASSERT_TRUE(ApplyRestore(plan, why)) << why;
  EXPECT_EQ(Files()[BeadEditor::kDraftFile], theirs.DraftJson("boat"));

  // A draft of its own here: it stays the draft, and theirs is kept as a picture beside it.
  Use("here");
  Put(BeadEditor::kDraftFile, mine.DraftJson("boat"));
  Put("levels/boat.txt", kPicture);
  ASSERT_TRUE(PlanRestore(backup, plan, why)) << why;
  ASSERT_TRUE(ApplyRestore(plan, why)) << why;
  Folder after = Files();
  EXPECT_EQ(after[BeadEditor::kDraftFile], mine.DraftJson("boat"));
  EXPECT_EQ(after["levels/boat.txt"], kPicture);
  LevelDefinition def;
  ASSERT_TRUE(ParseLevel(after["levels/boat-2.txt"], "boat-2.txt", def, why)) << why;
  EXPECT_EQ(def.name, "boat-2");
  EXPECT_EQ(def.beads.size(), 2u);

  // A broken draft refuses the backup, in one line, with nothing written.
  Backup broken = backup;
  for (auto& f : broken.files)
    if (f.name == BeadEditor::kDraftFile) f.bytes = "{\"columns\":99}";
  Use("third");
  EXPECT_FALSE(PlanRestore(broken, plan, why));
  EXPECT_NE(why.find(BeadEditor::kDraftFile), std::string::npos) << why;
  EXPECT_TRUE(Files().empty());
}

TEST_F(DataBackupTest, ARestoreStoppedAtAnyWriteLeavesTheFolderAsBeforeOrAsAfter) {
  Use("there");
  Put("bramblequay.dat", Save(6, 120));
  Put("gallery.json", Gallery({{"Library/animals/Fox", 30}}));
  Put("levels/Dot.txt", kOtherPicture);
  Put("levels/Leaf.txt", kPicture);
  const Backup backup = BackupOf("there");

  auto seed = [&](const std::string& name, int writes) {
    Use(name);
    Put("bramblequay.dat", Save(2, 900));
    Put("levels/Dot.txt", kPicture);
    Use(name, writes);
  };
  seed("before", -1);
  const Folder before = Files();
  RestorePlan plan;
  std::string why;
  ASSERT_TRUE(PlanRestore(backup, plan, why)) << why;
  ASSERT_TRUE(ApplyRestore(plan, why)) << why;
  const Folder after = Files();
  ASSERT_NE(after, before);

  for (int writes = 0; writes < 8; ++writes) {
    SCOPED_TRACE("stopped after " + std::to_string(writes) + " writes");
    const std::string name = "stop" + std::to_string(writes);
    seed(name, writes);
    RestorePlan p;
    ASSERT_TRUE(PlanRestore(backup, p, why)) << why;
    ApplyRestore(p, why);
    // The next start, with writes that go through again.
    Use(name);
    FinishPendingRestore();
    const Folder now = Files();
    EXPECT_TRUE(now == before || now == after);
  }
}

TEST_F(DataBackupTest, ABackupWhoseRecordDoesNotReadChangesNothing) {
  Use("here");
  Put("bramblequay.dat", Save(2, 900));
  Backup bad;
  bad.files = {{"bramblequay.dat", "{\"level\":"}, {"levels/Dot.txt", kPicture}};
  RestorePlan plan;
  std::string why;
  EXPECT_FALSE(PlanRestore(bad, plan, why));
  EXPECT_NE(why.find("bramblequay.dat"), std::string::npos) << why;
  EXPECT_NE(why.find("nothing was changed"), std::string::npos) << why;
}

}  // namespace
}  // namespace bq
