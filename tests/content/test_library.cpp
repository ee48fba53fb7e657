// The picture library: every picture of its index reads, fits its size and
// has colours apart, and the library keeps its shares; the bot completes a
// picture of each category and size (every one in bench/bench_library); the
// loader and the index refuse what is not theirs; the picture of the day, on
// the menu, with its streak.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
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

// Time stands still until a test writes millis, so the day changes only where the test wants it
// to.
struct FixedClock : WallClock {
  int64_t millis;
  explicit FixedClock(int64_t m) : millis(m) {}
  int64_t UnixMillis() override { return millis; }
};

// Milliseconds in a day: 24 * 60 * 60 * 1000.
constexpr int64_t kDay = 86'400'000;

class LibraryTest : public MainSceneTest {
 protected:
  // Plays the level the start-up built until the bot presses "next"; false when it never does.
  bool BotFinishes() {
    Bot bot;
    // Taken before the first tick. Pressing "next" builds a new scene with a new id, so a changed
    // id is the sign that the bot got through.
    const int scene = engine.activeSceneId();
    // At most 36,000 steps, so a picture the bot cannot finish fails the test instead of hanging
    // it.
    for (int i = 0; i < 60 * 600 && engine.activeSceneId() == scene; ++i) {
      bot.Tick();
      Step();
    }
    return engine.activeSceneId() != scene;
  }
  // Searches the menu's tree depth first with an explicit stack and needs the main scene loaded.
  // An object of that name without a Text is passed over, though its children are still searched.
  // Later siblings are visited first, so of two matches side by side the last one wins. Null when
  // there is none.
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

// CIE76: the distance in CIELAB (D65) of two sRGB colours.
double DeltaE(const Color& a, const Color& b) {
  auto lab = [](const Color& c) {
    auto lin = [](float v) { return v <= 0.04045f ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    const double r = lin(c.r), g = lin(c.g), bl = lin(c.b);
    const double x = (0.4124 * r + 0.3576 * g + 0.1805 * bl) / 0.95047, y = 0.2126 * r + 0.7152 * g + 0.0722 * bl,
                 z = (0.0193 * r + 0.1192 * g + 0.9505 * bl) / 1.08883;
    auto f = [](double t) { return t > 0.008856 ? std::cbrt(t) : 7.787 * t + 16.0 / 116; };
    return std::array<double, 3>{116 * f(y) - 16, 500 * (f(x) - f(y)), 200 * (f(y) - f(z))};
  };
  const auto p = lab(a), q = lab(b);
  return std::sqrt((p[0] - q[0]) * (p[0] - q[0]) + (p[1] - q[1]) * (p[1] - q[1]) + (p[2] - q[2]) * (p[2] - q[2]));
}

TEST_F(LibraryTest, EveryPictureOfTheIndexReadsFitsItsSizeAndHasColoursApart) {
  const Library& lib = LibraryAsset();
  ASSERT_EQ(lib.error, "");
  EXPECT_GE(lib.pictures.size(), 1000u);
  EXPECT_GE(lib.categories.size(), 10u);
  for (const char* wanted : {"flags", "people", "faces"})
    EXPECT_NE(std::find(lib.categories.begin(), lib.categories.end(), wanted), lib.categories.end()) << wanted;
  // No category takes over; the yellow faces least of all. Every category has every size.
  for (const std::string& c : lib.categories) {
    SCOPED_TRACE(c);
    const auto in = lib.In(c);
    EXPECT_LE(static_cast<double>(in.size()), (c == "faces" ? 0.05 : 0.15) * static_cast<double>(lib.pictures.size()));
    for (int k = 0; k < kPictureSizes; ++k)
      EXPECT_TRUE(std::any_of(in.begin(), in.end(), [&](const LibraryPicture* p) { return p->size == PictureSize(k); }))
          << PictureSizeName(PictureSize(k));
  }
  struct Range {
    size_t low, high;
  };
  const Range beadsOf[kPictureSizes] = {{75, 140}, {190, 320}, {400, 700}};
  std::set<std::string> listed, titles;
  for (const LibraryPicture& p : lib.pictures) {
    SCOPED_TRACE(p.path());
    EXPECT_TRUE(listed.insert(p.path()).second) << "listed twice";
    EXPECT_TRUE(titles.insert(p.title).second) << "the same subject twice";
    std::string text, why;
    const std::string file = Assets::Dir() + "/Library/" + p.category + "/" + p.name + ".txt";
    ASSERT_TRUE(Files::ReadText(file, text));
    LevelDefinition def;
    ASSERT_TRUE(ParseLevel(text, file, def, why)) << why;
    EXPECT_EQ(def.name, p.name);
    EXPECT_GE(def.groups.size(), 3u);
    EXPECT_LE(def.groups.size(), 8u);
    const Range r = beadsOf[static_cast<int>(p.size)];
    EXPECT_GE(def.beads.size(), r.low);
    EXPECT_LE(def.beads.size(), r.high);
    EXPECT_EQ(def.beads.size(), static_cast<size_t>(p.beads)) << "the index's count";
    for (size_t g = 0; g < def.groups.size(); ++g) {
      EXPECT_GT(def.BeadCount(static_cast<int>(g)), 0);
      for (size_t h = g + 1; h < def.groups.size(); ++h)
        EXPECT_GE(DeltaE(def.groups[g].color, def.groups[h].color), 15.0)
            << def.groups[g].name << " and " << def.groups[h].name << " look alike";
    }
  }
  // Each picture loads as a level (a sample: the loader is the one above, through the resources).
  for (const std::string& c : lib.categories) {
    const LibraryPicture& p = *lib.In(c).back();
    std::string why;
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

// One picture of each category at each size (the fewest beads of its kind, to keep the run short;
// bench/bench_library plays them all), each chosen as a player chooses it in the gallery and
// played to its end. A size a test, so that the three run side by side.
class LibraryBySize : public LibraryTest, public ::testing::WithParamInterface<PictureSize> {};

TEST_P(LibraryBySize, TheBotCompletesAPictureOfEachCategoryAndTheGalleryKeepsEachFinish) {
  engine.SetClock(std::make_unique<FixedClock>(20'000 * kDay + 1234));
  const Library& lib = LibraryAsset();
  std::vector<const LibraryPicture*> sample;
  for (const std::string& c : lib.categories) {
    const LibraryPicture* least = nullptr;
    for (const LibraryPicture* p : lib.In(c))
      if (p->size == GetParam() && (!least || p->beads < least->beads)) least = p;
    if (least) sample.push_back(least);
  }
  ASSERT_EQ(sample.size(), lib.categories.size());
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

INSTANTIATE_TEST_SUITE_P(Sizes, LibraryBySize,
                         ::testing::Values(PictureSize::Small, PictureSize::Medium, PictureSize::Large),
                         [](const ::testing::TestParamInfo<PictureSize>& param) {
                           std::string name = PictureSizeName(param.param);
                           name[0] = static_cast<char>(name[0] - 'a' + 'A');
                           return name;
                         });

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
      {"{\"categories\": [{\"name\": \"food\", \"pictures\": [{\"name\": \"Pie\", \"size\": \"huge\"}]}]}",
       "\"Pie\" of \"food\" has a \"size\""},
      {"{\"categories\": [{\"name\": \"food\", \"pictures\": [{\"name\": \"Pie\", \"beads\": -3}]}]}",
       "\"Pie\" of \"food\" needs \"beads\""},
      {"{\"categories\": [{\"name\": \"food\", \"pictures\": [{\"name\": \"Pie\", \"beads\": \"many\"}]}]}",
       "needs \"beads\""},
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
    LibraryPicture p;
    p.category = "c";
    p.name = name;
    lib.pictures.push_back(p);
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
