// MOVE over the gallery, where the device can hand files out and in: the
// backup offered holds the folder's records, and a backup picked says what it
// would change before RESTORE NOW merges it and starts the game afresh. And
// SHARE on the complete screen and in the gallery, where the device has a share sheet or a
// clipboard.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "app/share_command.h"
#include "content/data_backup.h"
#include "content/imported_levels.h"
#include "content/shared_level.h"
#include "import/picture_import.h"
#include "platform/asset_source.h"
#include "platform/photo_picker.h"
#include "game/played_picture.h"
#include "import/share_code.h"
#include "picture/level.h"
#include "game/player_data.h"
#include "platform/device_files.h"
#include "platform/storage.h"
#include "support/fake_device_files.h"
#include "support/main_scene_fixture.h"
#include "ui/gallery.h"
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

// The share code of a level file, read from the assets or the data folder: what its link carries.
std::string CodeOf(const std::string& text) {
  LevelDefinition def;
  std::string why;
  EXPECT_TRUE(ParseLevel(text, "level", def, why)) << why;
  const SharedPicture p = SharedPictureOf(def, why);
  return EncodeShareCode(p);
}

// SHARE in the gallery, then a tap on any picture: its link goes to the share sheet or is copied
// (the status line says which), nothing is played, and `open` reads the link back as that very
// picture: a library picture kept anew, one of the player's own found already kept.
TEST_F(DeviceFilesTest, ShareInTheGalleryPassesAnyPictureOnAsALinkThatOpensAsTheSamePicture) {
  std::string why, imported;
  ASSERT_TRUE(SaveLevelText("name boat\ngroup 1 200 40 40 red\ngroup 2 40 40 200 blue\ngrid\n11.\n.22\n", "boat", why)) << why;
  PickedPhoto photo;
  photo.name = "snap.png";
  photo.width = photo.height = 12;
  for (int i = 0; i < 144; ++i)
    for (unsigned char v : {static_cast<unsigned char>(i % 12 < 6 ? 220 : 30), static_cast<unsigned char>(60),
                            static_cast<unsigned char>(i / 12 < 6 ? 200 : 40), static_cast<unsigned char>(255)})
      photo.rgba.push_back(v);
  PictureSettings settings;
  settings.width = 12;
  ASSERT_TRUE(ImportPhotoWith(photo, settings, imported, why)) << why;
  LoadMain();
  Step(2);
  Gallery& gallery = *GameManager::UI()->FindByScreen(UIScreen::MENU_PANEL)->GetComponent<Gallery>();
  struct Case {
    std::string path;
    bool sheet;
    const char* says;
  } cases[] = {
      {"Library/animals/Fox", false, "LINK COPIED"},
      {std::string(kImportedFolder) + "/boat", true, "shared"},
      {std::string(kImportedFolder) + "/" + imported, false, "LINK COPIED"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    files->sheet = c.sheet;
    gallery.Open();
    int category = -1, item = -1;
    for (size_t k = 0; k < gallery.categories().size() && item < 0; ++k)
      for (size_t i = 0; i < gallery.categories()[k].items.size(); ++i)
        if (gallery.categories()[k].items[i].path == c.path) category = static_cast<int>(k), item = static_cast<int>(i);
    ASSERT_GE(item, 0) << "not in the gallery";
    gallery.ShowCategory(category);
    const std::string title = gallery.categories()[static_cast<size_t>(category)].items[static_cast<size_t>(item)].title;
    TapButton("ShareInGallery");
    EXPECT_TRUE(gallery.choosingToShare());
    // Scrolled into view: the cells of rows out of view are off.
    const auto& shown = gallery.shownItems();
    const size_t at = static_cast<size_t>(std::find(shown.begin(), shown.end(), item) - shown.begin());
    ASSERT_LT(at, shown.size());
    const size_t columns = static_cast<size_t>(std::max(1.0f, std::floor(gallery.viewport->rect().width / gallery.cellSize)));
    gallery.ScrollTo(static_cast<float>(at / columns) * (gallery.cellSize + 20));
    TapButton(title);
    EXPECT_FALSE(gallery.choosingToShare());
    EXPECT_TRUE(PlayedPicture::Current().chosen.empty()) << "played instead of shared";
    EXPECT_EQ(files->sharedTitle, title);
    EXPECT_NE(gallery.status().find(c.says), std::string::npos) << gallery.status();

    std::string name;
    std::FILE *out = std::tmpfile(), *err = std::tmpfile();
    ASSERT_EQ(RunOpen(files->sharedUrl, name, out, err), 0);
    std::fclose(out), std::fclose(err);
    std::string original, kept;
    if (c.path.starts_with("Library/")) {
      ASSERT_TRUE(engine.assetSource().Read(c.path + ".txt", original, kMaxLevelFileBytes));
      EXPECT_EQ(name, "Fox");
    } else {
      ASSERT_TRUE(engine.storage().Read(std::string(kImportedLevelsFolder) + "/" + c.path.substr(9) + ".txt", original,
                                        kMaxLevelFileBytes));
      EXPECT_EQ(std::string(kImportedFolder) + "/" + name, c.path) << "kept again rather than found";
    }
    ASSERT_TRUE(engine.storage().Read(std::string(kImportedLevelsFolder) + "/" + name + ".txt", kept, kMaxLevelFileBytes));
    EXPECT_EQ(CodeOf(kept), CodeOf(original));
    gallery.Close();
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
