// A save that cannot be kept is shown on screen for as long as it is not:
// the notice comes with the failed save, stays over the level's reload with
// the progress held, and goes with the first save that succeeds.
#include <filesystem>
#include <functional>

#include "app/scene_find.h"
#include "game/gallery_record.h"
#include "game/settings.h"
#include "support/file_faults.h"
#include "support/main_scene_fixture.h"
#include "ui/save_notice.h"

namespace bq {
namespace {

class SaveNoticeTest : public testing::MainSceneTest {
 protected:
  static SaveNotice* Notice() { return FindInScene<SaveNotice>([](GameObject&, SaveNotice&) { return true; }); }
};

TEST_F(SaveNoticeTest, AFailedSaveIsShownUntilOneSucceedsAndItsProgressOutlivesTheReload) {
  LoadMain();
  SaveNotice* notice = Notice();
  ASSERT_NE(notice, nullptr);
  ASSERT_TRUE(notice->notice);
  EXPECT_FALSE(notice->notice->activeSelf());

  GameManager::PlayerData().level = 4;
  Files::testing::InjectFault(Files::testing::Fault::FailWrite);
  LogCapture log;
  log.ExpectError("progress not saved: ");
  EXPECT_FALSE(GameManager::Save());
  Step();
  EXPECT_TRUE(notice->notice->activeSelf());
  EXPECT_EQ(notice->label->text, "progress not saved: No space left on device");

  // The next level is built from the record held, not from the older file.
  engine.LoadSceneImmediately("Main");
  Step();
  EXPECT_EQ(GameManager::PlayerData().level, 4);
  notice = Notice();
  ASSERT_NE(notice, nullptr);
  EXPECT_TRUE(notice->notice->activeSelf());

  EXPECT_TRUE(GameManager::Save());
  Step();
  EXPECT_FALSE(notice->notice->activeSelf());
  engine.LoadSceneImmediately("Main");
  EXPECT_EQ(GameManager::PlayerData().level, 4);
}

// Each record the game writes goes through the same door: a write that fails shows the notice,
// is tried again while play goes on, and the notice goes once the record is in its file.
TEST_F(SaveNoticeTest, EveryRecordThatCannotBeWrittenIsShownTriedAgainAndKept) {
  struct Case {
    const char* file;
    const char* notice;
    std::function<bool()> write;
  } cases[] = {
      {"bramblequay.dat", "progress not saved: ", [] { return GameManager::Save(); }},
      {"settings.json", "settings not saved: ", [] { return GameSettings::Save(); }},
      {"gallery.json", "gallery not saved: ",
       [] {
         PlayerGallery().Finish("Library/animals/Fox", 40, 20000);
         return SavePlayerGallery();
       }},
      // The level's progress is kept before the save that counts its coins.
      {"level-progress.json", "level progress not kept: ",
       [] {
         std::string why;
         EXPECT_TRUE(GameManager::Level()->Refill({0}, why)) << why;
         GameManager::Save();
         return false;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    std::filesystem::remove_all(data.dir);
    LoadMain();
    SaveNotice* notice = Notice();
    ASSERT_NE(notice, nullptr);
    Files::testing::InjectFault(Files::testing::Fault::FailWrite);
    LogCapture log;
    log.ExpectError(c.notice);
    EXPECT_FALSE(c.write());
    Step();
    EXPECT_TRUE(notice->notice->activeSelf());
    EXPECT_EQ(notice->label->text, std::string(c.notice) + "No space left on device");
    EXPECT_FALSE(Files::Exists(data.dir + "/" + c.file));
    // The disk has room again: within a few seconds of play the record is kept, and the notice goes.
    Step(3 * 60);
    EXPECT_TRUE(Files::Exists(data.dir + "/" + c.file));
    EXPECT_FALSE(notice->notice->activeSelf());
  }
}

}  // namespace
}  // namespace bq
