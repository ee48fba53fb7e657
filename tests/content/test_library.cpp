// The picture library: every picture of its index reads and fits the play
// area; the bot completes a sample of them (every one in
// bench/bench_library); the loader and the index refuse what is not theirs;
// the picture of the day, on the menu, with its streak.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>

#include "app/bot.h"
#include "content/level_file.h"
#include "content/library.h"
#include "game/gallery_record.h"
#include "platform/clock.h"
#include "platform/resources.h"
#include "support/main_scene_fixture.h"
#include "game/game_state.h"
#include "game/played_picture.h"

namespace bq {
namespace {

namespace fs = std::filesystem;
using testing::MainSceneTest;

struct FixedClock : WallClock {
  int64_t millis;
  explicit FixedClock(int64_t m) : millis(m) {}
  int64_t UnixMillis() override { return millis; }
};

constexpr int64_t kDay = 86'400'000;

class LibraryTest : public MainSceneTest {
 protected:
  // Plays the level the start-up built until the bot presses "next"; false when it never does.
  bool BotFinishes() {
    Bot bot;
    const int scene = engine.activeSceneId();
    for (int i = 0; i < 60 * 600 && engine.activeSceneId() == scene; ++i) {
      bot.Tick();
      Step();
    }
    return engine.activeSceneId() != scene;
  }
  static Text* MenuText(const char* name) {
    Transform* t = GameManager::UI()->transform().Find("MenuPanel");
    std::vector<Transform*> stack{t};
    while (!stack.empty()) {
      Transform* s = stack.back();
      stack.pop_back();
      if (s->gameObject().name == name)
        if (Text* txt = s->gameObject().GetComponent<Text>()) return txt;
      for (int i = 0; i < s->childCount(); ++i) stack.push_back(&s->GetChild(i));
    }
    return nullptr;
  }
};

TEST_F(LibraryTest, EveryPictureOfTheIndexReadsAndFitsThePlayArea) {
  const Library& lib = LibraryAsset();
  ASSERT_EQ(lib.error, "");
  EXPECT_GE(lib.pictures.size(), 150u);
  EXPECT_GE(lib.categories.size(), 6u);
  std::set<std::string> listed;
  for (const LibraryPicture& p : lib.pictures) {
    SCOPED_TRACE(p.path());
    EXPECT_TRUE(listed.insert(p.path()).second) << "listed twice";
    std::string text, why;
    const std::string file = Assets::Dir() + "/Library/" + p.category + "/" + p.name + ".txt";
    ASSERT_TRUE(Files::ReadText(file, text));
    LevelDefinition def;
    ASSERT_TRUE(ParseLevel(text, file, def, why)) << why;
    EXPECT_EQ(def.name, p.name);
    EXPECT_GE(def.groups.size(), 3u);
    EXPECT_LE(def.groups.size(), 8u);
    EXPECT_GE(def.beads.size(), 60u);
    EXPECT_LE(def.beads.size(), 350u);
    for (size_t g = 0; g < def.groups.size(); ++g) EXPECT_GT(def.BeadCount(static_cast<int>(g)), 0);
    GameObject* tpl = Resources::Load(p.path(), why);
    ASSERT_NE(tpl, nullptr) << why;
    EXPECT_EQ(tpl->name, p.name);
    Resources::Unload(p.path());
  }
  // No file of the folder is left out of the index.
  for (const auto& dir : fs::directory_iterator(Assets::Dir() + "/Library")) {
    if (!dir.is_directory()) continue;
    for (const auto& f : fs::directory_iterator(dir.path()))
      EXPECT_TRUE(listed.count("Library/" + dir.path().filename().string() + "/" + f.path().stem().string()))
          << f.path() << " is not in index.json";
  }
}

// The first picture of each category and the largest one: played as a
// player chooses them in the gallery, each to its end.
TEST_F(LibraryTest, TheBotCompletesASampleOfTheLibraryAndTheGalleryKeepsEachFinish) {
  engine.SetClock(std::make_unique<FixedClock>(20'000 * kDay + 1234));
  const Library& lib = LibraryAsset();
  std::vector<const LibraryPicture*> sample;
  for (const std::string& c : lib.categories) sample.push_back(lib.In(c).front());
  size_t largest = 0, most = 0;
  for (size_t i = 0; i < lib.pictures.size(); ++i) {
    std::string text;
    Files::ReadText(Assets::Dir() + "/Library/" + lib.pictures[i].category + "/" + lib.pictures[i].name + ".txt", text);
    const size_t beads = static_cast<size_t>(std::count_if(text.begin() + static_cast<long>(text.find("grid")), text.end(),
                                                           [](char c) { return c != '.' && c != '\n'; }));
    if (beads > most) most = beads, largest = i;
  }
  sample.push_back(&lib.pictures[largest]);
  WriteSave(SavedLevel(4));
  LogCapture quiet(false);
  float coins = 0;
  for (const LibraryPicture* p : sample) {
    SCOPED_TRACE(p->path());
    PlayedPicture::Current().chosen = p->path();
    LoadMain();
    ASSERT_EQ(GameState::Current().startupError, "");
    ASSERT_EQ(LevelName(), p->name);
    const float beads = GameManager::Level()->totalBeeds();
    ASSERT_TRUE(BotFinishes()) << "the bot did not finish it and press next";
    EXPECT_EQ(GameManager::PlayerData().level, 4) << "the rotation stays where it stood";
    EXPECT_EQ(GameManager::PlayerData().coins, coins + beads) << "a coin a bead, as for your own pictures";
    coins = GameManager::PlayerData().coins;
    ASSERT_TRUE(PlayerGallery().IsFinished(p->path()));
    EXPECT_GT(PlayerGallery().finished.at(p->path()).bestTime, 1);
    EXPECT_EQ(PlayerGallery().finished.at(p->path()).day, 20'000);
  }
  // Kept on disk, in its own file: the save has none of it.
  ReloadPlayerGallery();
  EXPECT_EQ(PlayerGallery().finished.size(), sample.size());
  EXPECT_EQ(SaveText().find("Library/"), std::string::npos);
}

TEST(Library, TheLoaderAndTheIndexRefuseWhatIsNotTheirs) {
  for (const char* path : {"Library/animals", "Library/../Levels/Heart", "Library/animals/../x", "Library/a/b/c",
                           "Library//Cat", "Levels/animals/Cat", "Library/animals/Cat.txt"}) {
    EXPECT_FALSE(IsLibraryPath(path)) << path;
    std::string why;
    if (std::string(path).rfind("Library/", 0) == 0) {
      EXPECT_EQ(LoadLibraryLevelTemplate(std::string(path).substr(8), why), nullptr) << path;
    }
  }
  EXPECT_TRUE(IsLibraryPath("Library/animals/Cat-face"));

  struct Case {
    const char* text;
    const char* says;
  };
  const Case cases[] = {
      {"[]", "not a library index"},
      {"{\"categories\": [{\"name\": \"../up\", \"pictures\": []}]}", "category 0"},
      {"{\"categories\": [{\"name\": \"food\", \"pictures\": [{\"name\": \"a/b\"}]}]}", "picture 0 of \"food\""},
      {"{\"categories\": [{\"name\": \"food\"}]}", "category 0"},
  };
  for (const Case& c : cases) {
    Library lib;
    std::string why;
    EXPECT_FALSE(ParseLibraryIndex(c.text, "index.json", lib, why)) << c.text;
    EXPECT_NE(why.find(c.says), std::string::npos) << why;
    EXPECT_EQ(why.rfind("index.json: ", 0), 0u) << why;
  }
}

TEST(Library, ThePictureOfTheDayDependsOnTheUtcDayAlone) {
  struct Case {
    int64_t millis, day;
  };
  for (const Case& c : {Case{0, 0}, Case{kDay - 1, 0}, Case{kDay, 1}, Case{-1, -1}, Case{-kDay, -1},
                        Case{-kDay - 1, -2}, Case{20'000 * kDay + 5, 20'000}})
    EXPECT_EQ(DayNumber(c.millis), c.day) << c.millis;

  Library lib;
  for (int i = 0; i < 40; ++i) {
    std::string name(1, 'P');  // (operator+ on a literal trips a false -Wrestrict in g++ 12)
    name += std::to_string(i);
    lib.pictures.push_back({"c", name, ""});
  }
  Library copy = lib;
  std::set<std::string> seen;
  for (int64_t day = 20'000; day < 20'030; ++day) {
    const LibraryPicture* p = PictureOfTheDay(lib, day);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->name, PictureOfTheDay(copy, day)->name) << "the same for everyone";
    EXPECT_EQ(p, PictureOfTheDay(lib, day)) << "and each time it is asked";
    seen.insert(p->name);
  }
  EXPECT_GE(seen.size(), 15u) << "a month shows many pictures, not a few";
  EXPECT_EQ(PictureOfTheDay(Library{}, 1), nullptr);
}

TEST_F(LibraryTest, TheMenuShowsThePictureOfTheDayAndFinishingItMakesAStreak) {
  const int64_t day = 20'100;
  auto clock = std::make_unique<FixedClock>(day * kDay + 3600'000);
  FixedClock* now = clock.get();
  engine.SetClock(std::move(clock));
  const LibraryPicture* daily = PictureOfTheDay(LibraryAsset(), day);
  ASSERT_NE(daily, nullptr);
  PlayerGallery().dailyDays = {day - 2, day - 1};
  LoadMain();
  Step();
  ASSERT_NE(MenuText("Name"), nullptr);
  EXPECT_EQ(MenuText("Name")->text, "TODAY: " + daily->title);
  EXPECT_EQ(MenuText("Streak")->text, "2 in a row, +100 coins at 3") << "yesterday's streak stands until today ends";

  auto tapCard = [this] {
    Canvas::ForceUpdateCanvases(false);
    Transform* card = MenuText("Name")->transform().parent();
    ASSERT_EQ(card->gameObject().name, "DailyButton");
    Tap(card->gameObject().GetComponent<RectTransform>()->GetScreenRect().center);
  };
  tapCard();
  ASSERT_EQ(LevelName(), daily->name);
  EXPECT_EQ(GameManager::status(), GameManager::Status::STARTED);
  const float beads = static_cast<float>(GameManager::Level()->beeds.size());
  LogCapture quiet(false);
  ASSERT_TRUE(BotFinishes());
  Step();
  EXPECT_EQ(MenuText("Name")->text, "DONE TODAY: " + daily->title);
  EXPECT_EQ(MenuText("Streak")->text, "3 days in a row: +100 coins");
  // The third day's reward, given once: finishing today's picture again adds only its beads' coins.
  EXPECT_EQ(GameManager::PlayerData().coins, beads + 100);
  tapCard();
  ASSERT_TRUE(BotFinishes());
  Step();
  EXPECT_EQ(GameManager::PlayerData().coins, 2 * beads + 100);
  std::string text;
  ASSERT_TRUE(Files::ReadText(data.dir + "/gallery.json", text));
  EXPECT_NE(text.find(std::to_string(day)), std::string::npos) << text;

  // Two days later the streak is gone, and another picture is the day's (most days).
  now->millis += 2 * kDay;
  Reload();
  Step();
  EXPECT_EQ(MenuText("Streak")->text, "start a streak: +100 coins at 3");
  EXPECT_EQ(MenuText("Name")->text, "TODAY: " + PictureOfTheDay(LibraryAsset(), day + 2)->title);
}

}  // namespace
}  // namespace bq
