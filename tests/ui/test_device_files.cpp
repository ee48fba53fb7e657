// MOVE over the gallery, where the device can hand files out and in: the
// backup offered holds the folder's records, and a backup picked says what it
// would change before RESTORE NOW merges it and starts the game afresh. And
// SHARE on the complete screen, where the device has a share sheet.
#include <gtest/gtest.h>

#include "content/data_backup.h"
#include "game/played_picture.h"
#include "import/share_code.h"
#include "picture/level.h"
#include "game/player_data.h"
#include "platform/device_files.h"
#include "platform/storage.h"
#include "support/fake_device_files.h"
#include "support/main_scene_fixture.h"
#include "ui/move_panel.h"
#include "ui/share_picture.h"

namespace bq {
namespace {

using testing::FakeDeviceFiles;

class DeviceFilesTest : public testing::MainSceneTest {
 protected:
  FakeDeviceFiles* files = nullptr;
  void SetUp() override {
    MainSceneTest::SetUp();
    auto fake = std::make_unique<FakeDeviceFiles>();
    files = fake.get();
    engine.SetDeviceFiles(std::move(fake));
  }
  MovePanel& Panel() { return *GameManager::UI()->FindByScreen(UIScreen::MENU_PANEL)->GetComponent<MovePanel>(); }
};

TEST_F(DeviceFilesTest, TheBackupOfferedRestoresElsewhereAfterSayingWhatItChanges) {
  PlayerData d;
  d.level = 4, d.coins = 300;
  WriteSave(d);
  LoadMain();
  Step(2);
  ASSERT_NE(GameManager::UI()->FindByScreen(UIScreen::MENU_PANEL)->GetComponent<MovePanel>(), nullptr);
  MovePanel& move = Panel();
  move.Open();
  move.Move();
  ASSERT_FALSE(files->offered.empty());
  EXPECT_TRUE(files->offeredName.ends_with(".backup")) << files->offeredName;
  const std::string backup = files->offered;

  // The other device: behind, with coins of its own.
  d.level = 1, d.coins = 500;
  WriteSave(d);
  Reload();
  MovePanel& other = Panel();
  other.Open();
  files->toPick = PickedFile{"b.backup", "not a backup", ""};
  other.Restore();
  Step();
  EXPECT_NE(other.info().find("not a backup"), std::string::npos) << other.info();
  EXPECT_FALSE(other.confirmButton->activeSelf());
  files->toPick = PickedFile{"b.backup", backup, ""};
  other.Restore();
  Step();
  EXPECT_NE(other.info().find("level 2 -> 5"), std::string::npos) << other.info();
  EXPECT_EQ(other.info().find("coins"), std::string::npos) << other.info();  // the higher total is this one's
  ASSERT_TRUE(other.confirmButton->activeSelf());
  other.Confirm();
  EXPECT_EQ(files->restarts, 1);
  std::string text, why;
  ASSERT_TRUE(engine.storage().Read(GameManager::kFileName, text));
  PlayerData merged;
  ASSERT_TRUE(FromJson(text, merged, why)) << why;
  EXPECT_EQ(merged.level, 4);
  EXPECT_EQ(merged.coins, 500);
}

TEST_F(DeviceFilesTest, ShareOnTheCompleteScreenPassesOnThePicturePlayedAsALink) {
  for (const std::string& picture : {std::string(), std::string("Library/animals/Fox")}) {
    SCOPED_TRACE(picture.empty() ? "the rotation's level" : picture);
    PlayedPicture::Current().chosen = picture;
    LoadMain();
    Step(2);
    SharePicture* share = GameManager::UI()->FindByScreen(UIScreen::LEVEL_COMPLETE_PANEL)->gameObject().GetComponentInChildren<SharePicture>(true);
    ASSERT_NE(share, nullptr);
    share->Share();
    ASSERT_EQ(files->sharedUrl.rfind("https://example.org/#p=", 0), 0u) << files->sharedUrl;
    SharedPicture shared;
    std::string why;
    ASSERT_TRUE(DecodeShareCode(ShareCodeOfLink(files->sharedUrl), shared, why)) << why;
    EXPECT_EQ(shared.name, GameManager::Level()->gameObject().name.str());
    EXPECT_EQ(share->label->text, "SHARED");
  }
}

TEST_F(DeviceFilesTest, WithoutTheDevicesFilesThereIsNoMove) {
  engine.SetDeviceFiles(nullptr);
  LoadMain();
  Step(2);
  EXPECT_EQ(GameManager::UI()->FindByScreen(UIScreen::MENU_PANEL)->GetComponent<MovePanel>(), nullptr);
  EXPECT_EQ(GameManager::UI()->FindByScreen(UIScreen::LEVEL_COMPLETE_PANEL)->gameObject().GetComponentInChildren<SharePicture>(true), nullptr);
}

}  // namespace
}  // namespace bq
