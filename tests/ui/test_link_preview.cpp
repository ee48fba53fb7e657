// A picture arriving as a link: the first menu shows it with its name, size and
// colours; KEEP keeps it among the player's own pictures once, PLAY plays it; a
// link with no picture says why and keeps nothing.
#include <gtest/gtest.h>

#include <sstream>

#include "content/imported_levels.h"
#include "content/level_file.h"
#include "content/shared_level.h"
#include "support/main_scene_fixture.h"
#include "ui/link_preview.h"

namespace bq {
namespace {

class LinkPreviewTest : public testing::MainSceneTest {
 protected:
  LinkPreview& Preview() {
    return *GameManager::UI()->FindByScreen(UIScreen::MENU_PANEL)->GetComponent<LinkPreview>();
  }
  static LevelDefinition Fox() {
    std::string text, why;
    EXPECT_TRUE(Files::ReadText(Assets::Dir() + "/Library/animals/Fox.txt", text));
    LevelDefinition def;
    EXPECT_TRUE(ParseLevel(text, "Fox.txt", def, why)) << why;
    return def;
  }
  static std::string FoxLink() {
    std::string why;
    return ShareLink("https://example.org/", EncodeShareCode(SharedPictureOf(Fox(), why)));
  }
  void StartWith(const std::string& link) {
    Startup().link = link;
    LoadMain();
    Step(2);
  }
};

TEST_F(LinkPreviewTest, TheFirstMenuShowsTheLinksPictureAndKeepsItOnce) {
  StartWith(FoxLink());
  LinkPreview& preview = Preview();
  ASSERT_TRUE(preview.isOpen());
  EXPECT_EQ(preview.titleTxt->text, "FOX");
  // The library's fox as it stands: its size and colours, however the library is made.
  const LevelDefinition fox = Fox();
  EXPECT_EQ(preview.info(), std::to_string(fox.width) + " x " + std::to_string(fox.height) + " beads, " +
                                std::to_string(fox.beads.size()) + " beads in " + std::to_string(fox.groups.size()) +
                                " colours");
  EXPECT_TRUE(ImportedLevelNames().empty());  // nothing is kept before a tap
  preview.Keep();
  preview.Keep();
  EXPECT_EQ(ImportedLevelNames(), std::vector<std::string>{"Fox"});
  EXPECT_NE(preview.info().find("kept as Fox"), std::string::npos);
  // Only the first start-up shows it; PLAY plays what was kept.
  preview.Play();
  Step(2);
  EXPECT_EQ(GameManager::Instance()->picture, "Fox");
  EXPECT_FALSE(Preview().isOpen());
}

TEST_F(LinkPreviewTest, ALinkWithNoPictureSaysWhyAndKeepsNothing) {
  StartWith(FoxLink() + "Q");
  LinkPreview& preview = Preview();
  ASSERT_TRUE(preview.isOpen());
  EXPECT_NE(preview.info().find("damaged"), std::string::npos) << preview.info();
  EXPECT_FALSE(preview.playButton->activeSelf());
  EXPECT_FALSE(preview.keepButton->activeSelf());
  preview.Keep();
  preview.Play();
  EXPECT_TRUE(ImportedLevelNames().empty());
  preview.Close();
  EXPECT_FALSE(preview.isOpen());
}

}  // namespace
}  // namespace bq
