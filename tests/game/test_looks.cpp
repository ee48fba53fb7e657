// The shop of looks: a tap on a price buys once the coins reach it, with the
// total saved at once and kept where the look's kind belongs; a purchase that
// cannot be saved is not made; older saves read unchanged and dress the
// scene as their members say; the prices follow the coins of the rotation.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "content/level_file.h"
#include "content/shop_content.h"
#include "game/looks.h"
#include "game/record_file.h"
#include "game/settings.h"
#include "picture/beed.h"
#include "platform/render.h"
#include "support/file_faults.h"
#include "support/main_scene_fixture.h"

namespace bq {
namespace {

class LooksTest : public testing::PhoneSceneTest {
 protected:
  static std::string SettingsText() {
    std::string text;
    Files::ReadText(GameSettings::filePath(), text);
    return text;
  }
  static PlayerData SavedRecord() {
    PlayerData d;
    std::string why;
    EXPECT_TRUE(FromJson(SaveText(), d, why)) << why;
    return d;
  }
  static Shop& shop() { return *GameManager::UI()->FindByScreen(UIScreen::MENU_PANEL)->GetComponent<Shop>(); }
  static LookDresser& dresser() { return *shop().dresser; }
};

TEST_F(LooksTest, ATapOnAPriceBuysTheLookOnceTheCoinsReachItAndSavesTheTotalAtOnce) {
  struct Case {
    LookKind kind;
    int id;
    bool inSave;  // ownership kept in the save (characters), else in the settings
  };
  for (const Case& c : {Case{LookKind::COLOUR, 2, false}, Case{LookKind::CHARACTER, 1, true},
                        Case{LookKind::BEADS, 3, false}, Case{LookKind::THEME, 3, false}}) {
    const Look& look = *Looks::Find(c.kind, c.id);
    SCOPED_TRACE(look.name);
    PlayerData start;
    start.coins = static_cast<float>(look.price - 1);
    WriteSave(start);
    Files::Delete(GameSettings::filePath());
    GameSettings::Load();
    LoadMain();
    const std::string saveBefore = SaveText();
    std::string message;
    EXPECT_EQ(Looks::Buy(c.kind, c.id, message), Looks::Result::TOO_DEAR);
    EXPECT_EQ(message, "need 1 more coin");
    EXPECT_EQ(SaveText(), saveBefore) << "nothing written";
    EXPECT_FALSE(Files::Exists(GameSettings::filePath()));
    EXPECT_FALSE(Looks::Owned(c.kind, c.id));

    GameManager::PlayerData().coins += 1;
    EXPECT_EQ(Looks::Buy(c.kind, c.id, message), Looks::Result::BOUGHT);
    EXPECT_EQ(Looks::Chosen(c.kind), c.id);
    const PlayerData saved = SavedRecord();
    EXPECT_EQ(saved.coins, 0) << "the new total is in the file at once";
    if (c.inSave) {
      EXPECT_EQ(saved.unlockedCharacters, std::vector<int>{c.id});
      EXPECT_EQ(saved.charactertId, c.id);
    } else {
      EXPECT_TRUE(saved.unlockedCharacters.empty());
      EXPECT_NE(SettingsText().find(std::to_string(c.id)), std::string::npos) << SettingsText();
    }
    // Read back by a new start: owned and chosen, and choosing the free look again spends nothing.
    GameSettings::Load();
    Reload();
    EXPECT_TRUE(Looks::Owned(c.kind, c.id));
    EXPECT_EQ(Looks::Chosen(c.kind), c.id);
    EXPECT_EQ(Looks::Buy(c.kind, 0, message), Looks::Result::CHOSEN);
    EXPECT_EQ(Looks::Buy(c.kind, c.id, message), Looks::Result::CHOSEN);
    EXPECT_EQ(SavedRecord().coins, 0);
  }
}

TEST_F(LooksTest, TheShopIsReachedFromTheMenuAndDressesTheSceneBehindIt) {
  PlayerData start;
  start.coins = 2300;
  WriteSave(start);
  LoadMain();
  TapButton("ShopButton");
  ASSERT_TRUE(shop().isOpen());
  EXPECT_EQ(GameManager::status(), GameManager::Status::NOT_STARTED) << "opening the shop starts no level";
  TapButton("LookROBOT");
  TapButton("LookSTITCHED");
  TapButton("LookNIGHT");
  TapButton("LookVIOLET");
  const int spent = Looks::Find(LookKind::CHARACTER, 3)->price + Looks::Find(LookKind::BEADS, 3)->price +
                    Looks::Find(LookKind::THEME, 3)->price;
  EXPECT_EQ(SavedRecord().coins, 2300 - spent);
  EXPECT_EQ(shop().statusTxt->text, "need " + std::to_string(Looks::Find(LookKind::COLOUR, 4)->price - (2300 - spent)) +
                                        " more coins");
  EXPECT_EQ(CoinLabel(), "0" + std::to_string(2300 - spent)) << "the counter follows the purchase";
  LookDresser& d = dresser();
  EXPECT_EQ(d.character->mesh, "character.robot");
  EXPECT_EQ(d.ground->material.color, Looks::BoardTheme(3).ground);
  EXPECT_EQ(d.camera->backgroundColor, Looks::BoardTheme(3).sky);
  for (auto& b : GameManager::Level()->beeds) ASSERT_EQ(b->GetComponent<MeshRenderer>()->mesh, "bead.stitched");
  TapButton("CloseShop");
  EXPECT_FALSE(shop().isOpen());
  // The next start dresses the scene the same way.
  Reload();
  Step();
  EXPECT_EQ(dresser().character->mesh, "character.robot");
  EXPECT_EQ(GameManager::Level()->beeds.front()->GetComponent<MeshRenderer>()->mesh, "bead.stitched");
}

TEST_F(LooksTest, APurchaseThatCannotBeSavedIsNotMade) {
  // The save's write fails (a full disk), or the settings' (a folder in its place).
  for (bool settingsFail : {false, true}) {
    SCOPED_TRACE(settingsFail ? "settings" : "save");
    PlayerData start;
    start.coins = 1000;
    WriteSave(start);
    std::filesystem::remove_all(GameSettings::filePath());
    GameSettings::Load();
    LoadMain();
    const LookKind kind = LookKind::BEADS;
    LogCapture log;
    log.ExpectError("not saved");
    if (settingsFail) {
      ASSERT_TRUE(Files::EnsureDirectory(GameSettings::filePath()));
    } else {
      Files::testing::InjectFault(Files::testing::Fault::FailWrite);
    }
    std::string message;
    EXPECT_EQ(Looks::Buy(kind, 1, message), Looks::Result::NOT_KEPT);
    EXPECT_EQ(message, "not bought: it could not be saved");
    EXPECT_EQ(GameManager::PlayerData().coins, 1000);
    EXPECT_FALSE(Looks::Owned(kind, 1));
    EXPECT_EQ(Looks::Chosen(kind), 0);
    // What is tried again later is the record as it was before the tap.
    RetryRecords(true);
    EXPECT_EQ(SavedRecord().coins, 1000);
    std::filesystem::remove_all(GameSettings::filePath());
    RetryRecords(true);
    EXPECT_EQ(SettingsText().find("ownedBeadStyles"), std::string::npos) << SettingsText();
  }
}

TEST_F(LooksTest, AnOlderSaveReadsUnchangedAndDressesTheCharacterItNames) {
  // Members an older game wrote: a character owned and worn, a colour index, and the rest.
  const std::string older =
      R"({"level":4,"coins":900.0,"tutorial":false,"powerLevel":2,"healthLevel":1,"offlineLevel":0,)"
      R"("giftUnlockedPercent":0.5,"gdprConfirmed":true,"analyticsOn":true,"advertisingOn":false,)"
      R"("consentApplied":true,"removeAds":false,"playerConsent":true,"watchInter":3,"watchReward":1,)"
      R"("clickInter":0,"clickReward":2,"charactertId":2,"colorIndex":1,"weaponId":4,"unlockedWeapons":[4],)"
      R"("unlockedCharacters":[2]})";
  ASSERT_TRUE(Files::EnsureDirectory(data.dir));
  ASSERT_TRUE(Files::WriteTextAtomic(GameManager::filePath(), older));
  LoadMain();
  Step();
  EXPECT_EQ(dresser().character->mesh, "character.bear");
  // Colours bought are kept in the settings: this index names none owned, so the first is worn,
  // and the member keeps its value.
  EXPECT_EQ(dresser().character->material.color, Looks::CharacterColour(0));
  EXPECT_EQ(GameManager::PlayerData().colorIndex, 1);
  std::string message;
  ASSERT_EQ(Looks::Buy(LookKind::BEADS, 1, message), Looks::Result::BOUGHT);
  PlayerData want;
  std::string why;
  ASSERT_TRUE(FromJson(older, want, why));
  want.coins -= static_cast<float>(Looks::Find(LookKind::BEADS, 1)->price);
  EXPECT_EQ(SaveText(), ToJson(want)) << "only the coins changed";
}

// About one new look every three levels of the rotation: the coins of levels 1 to 3n buy the n
// cheapest looks, and the coins of the first two levels buy none.
TEST_F(LooksTest, ThePricesLetAPlayerBuySomethingNewAboutEveryThreeLevels) {
  std::vector<int> beads;
  for (const char* name : {"Mushroom", "Heart", "Apple", "Fish", "Flower", "Cherry", "House", "Cat", "Sailboat",
                           "Butterfly", "Owl", "Rocket"}) {
    std::string text, why;
    ASSERT_TRUE(Files::ReadText(Assets::Dir() + "/Levels/" + name + ".txt", text)) << name;
    LevelDefinition def;
    ASSERT_TRUE(ParseLevel(text, name, def, why)) << why;
    beads.push_back(static_cast<int>(def.beads.size()));
  }
  std::vector<int> prices;
  for (const Look& l : Looks::All())
    if (l.price > 0) prices.push_back(l.price);
  std::sort(prices.begin(), prices.end());
  int earned = 0, spent = 0;
  for (size_t level = 0; level < beads.size(); ++level) {
    earned += beads[level];
    if (level == 1) {
      EXPECT_LT(earned, prices.front()) << "two levels buy nothing yet";
    }
    if (level % 3 == 2) {
      spent += prices[level / 3];
      EXPECT_GE(earned, spent) << "after " << level + 1 << " levels";
    }
  }
  EXPECT_GE(prices.size(), 12u) << "enough looks for a long time";
}

}  // namespace
}  // namespace bq
