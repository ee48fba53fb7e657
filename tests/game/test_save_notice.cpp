// A save that cannot be kept is shown on screen for as long as it is not:
// the notice comes with the failed save, stays over the level's reload with
// the progress held, and goes with the first save that succeeds.
#include "app/scene_find.h"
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

}  // namespace
}  // namespace bq
