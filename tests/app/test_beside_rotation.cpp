// Pictures played beside the rotation, through the runner: they never move the saved level nor
// touch the rotation's half-way record, each keeps its own, and their finish is never lost,
// doubled or mistimed, wherever the program stops.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>

#include "app/game_runner.h"
#include "app/headless/headless_front_end.h"
#include "game/game_manager.h"
#include "game/gallery_record.h"
#include "game/level_progress.h"
#include "game/player_data.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/storage.h"

namespace bq {
namespace {

namespace fs = std::filesystem;

constexpr const char* kPicture = "Library/food/Soft-ice-cream";

using Folder = std::map<std::string, std::string>;  // file name -> bytes

std::string Bytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

struct Line {
  int beads = -1, trips = 0, coins = -1;
  double seconds = 0;
};

struct Played {
  RunResult result;
  std::string out, log;
  Line line;  // of the first level completed
};

class BesideRotation : public ::testing::Test {
 protected:
  fs::path dir = fs::temp_directory_path() / ("bq-beside-" + std::to_string(::getpid()));
  void SetUp() override { fs::remove_all(dir); }
  void TearDown() override { fs::remove_all(dir); }

  // One run of the program in this process; `watch` sees every change of its data folder.
  Played Play(const std::string& picture, std::optional<int> levels, std::optional<int64_t> frames,
           const std::function<void(Engine&)>& watch = {}) {
    Options o;
    o.headless = o.autoplay = true;
    o.seed = 3;
    o.picture = picture;
    o.levels = levels;
    o.frames = frames;
    o.dataDir = dir.string();
    char* text = nullptr;
    size_t size = 0;
    o.report = open_memstream(&text, &size);
    Played run;
    {
      LogCapture log;
      Log::SetVerbose(true);
      HeadlessFrontEnd front(540, 960);
      GameSession session(o, front);
      if (session.Start()) {
        if (watch) {
          Engine& engine = session.engine();
          engine.storage().onChanged = [&engine, &watch] { watch(engine); };
        }
        while (session.Step()) {
        }
      }
      run.result = session.Finish();
      Log::SetVerbose(false);
      for (const std::string& l : log.lines()) run.log += l + "\n";
    }
    std::fclose(o.report);
    run.out.assign(text, size);
    std::free(text);
    const size_t at = run.out.find(" complete: ");
    if (at != std::string::npos)
      std::sscanf(run.out.c_str() + run.out.find(", ", at), ", %d beads, %d trips, %d coins, %lf s game time",
                  &run.line.beads, &run.line.trips, &run.line.coins, &run.line.seconds);
    return run;
  }

  Folder Files() const {
    Folder f;
    for (const auto& e : fs::directory_iterator(dir))
      if (e.is_regular_file() && e.path().filename().string()[0] != '.') f[e.path().filename()] = Bytes(e.path());
    return f;
  }
  void Restore(const Folder& f) {
    fs::remove_all(dir);
    fs::create_directories(dir);
    for (const auto& [name, bytes] : f) std::ofstream(dir / name, std::ios::binary) << bytes;
  }
  PlayerData Saved() {
    PlayerData d;
    std::string why;
    EXPECT_TRUE(FromJson(Bytes(dir / GameManager::kFileName), d, why)) << why;
    return d;
  }
  static GalleryRecord GalleryOf(const Folder& f) {
    GalleryRecord g;
    std::string why;
    if (auto it = f.find(GalleryRecord::kFileName); it != f.end()) {
      EXPECT_TRUE(FromJson(it->second, g, why)) << why;
    }
    return g;
  }
  static std::string PictureFile() { return LevelProgress::FileNameFor(kPicture); }
};

TEST_F(BesideRotation, APictureLeavesTheSavedLevelAndTheRotationsHalfWayRecordAndKeepsItsOwn) {
  // The rotation's first level left half-way.
  ASSERT_EQ(Play("", std::nullopt, 1500).result.exitCode, 0);
  const Folder halfWay = Files();
  ASSERT_TRUE(halfWay.count(LevelProgress::kFileName));

  // The picture, left half-way too, and then the rotation for a while: neither touches the other's record.
  ASSERT_EQ(Play(kPicture, std::nullopt, 1500).result.exitCode, 0);
  EXPECT_EQ(Files().at(LevelProgress::kFileName), halfWay.at(LevelProgress::kFileName));
  const std::string pictureHalfWay = Files().at(PictureFile());
  ASSERT_EQ(Play("", std::nullopt, 60).result.exitCode, 0);
  EXPECT_EQ(Files().at(PictureFile()), pictureHalfWay);

  // Finished: one level counted toward --levels, the saved level where it was, the rotation's record whole.
  const Played picture = Play(kPicture, 1, std::nullopt);
  ASSERT_EQ(picture.result.exitCode, 0) << picture.log;
  EXPECT_EQ(picture.result.levelsCompleted, 1);
  EXPECT_NE(picture.log.find("resumed: Soft-ice-cream"), std::string::npos) << picture.log;
  EXPECT_NE(picture.out.find("level 1 complete: Soft-ice-cream, "), std::string::npos) << picture.out;
  EXPECT_EQ(picture.line.coins, picture.line.beads);
  EXPECT_EQ(Saved().level, 0);
  const Folder after = Files();
  EXPECT_FALSE(after.count(PictureFile()));
  // The best time is the whole game time, before and after the restart: the line's, which goes on
  // while the coins are counted, less a few seconds, not less the 25 s played before.
  const GalleryRecord gallery = GalleryOf(after);
  ASSERT_TRUE(gallery.IsFinished(kPicture));
  EXPECT_LE(gallery.finished.at(kPicture).bestTime, picture.line.seconds);
  EXPECT_GT(gallery.finished.at(kPicture).bestTime, picture.line.seconds - 10);

  // The rotation resumes its level where it was left.
  const Played rotation = Play("", 1, std::nullopt);
  EXPECT_NE(rotation.log.find("level 1 resumed: Mushroom"), std::string::npos) << rotation.log;
  EXPECT_NE(rotation.out.find("level 1 complete: Mushroom, "), std::string::npos) << rotation.out;
  EXPECT_EQ(rotation.line.coins, rotation.line.beads);
  EXPECT_EQ(Saved().level, 1);
}

// The program stopped after each change of the data folder that the picture's completion makes
// (its record marked finished, the save, the gallery, the record's removal, the coins' saves), and
// started again on that folder: the finish is kept once the record says so, the picture is never
// resumed after it, and no coin is counted twice.
TEST_F(BesideRotation, AStopAnywhereInAPicturesCompletionNeitherLosesNorRepeatsItsFinish) {
  std::vector<Folder> stops;
  const Played first = Play(kPicture, 1, std::nullopt, [&](Engine&) {
    if (GameState::Current().completions > 0) stops.push_back(Files());
  });
  ASSERT_EQ(first.result.exitCode, 0) << first.log;
  const int beads = first.line.beads;
  ASSERT_GT(beads, 0);
  ASSERT_GE(stops.size(), 4u) << "the completion's writes were not all seen";
  const double wholeTime = GalleryOf(Files()).finished.at(kPicture).bestTime;

  for (size_t i = 0; i < stops.size(); ++i) {
    SCOPED_TRACE("stopped after change " + std::to_string(i + 1) + " of the completion");
    const Folder& at = stops[i];
    LevelProgressRecord record;
    std::string why;
    const bool recordFinished = at.count(PictureFile()) && FromJson(at.at(PictureFile()), record, why) && record.finished;
    const bool kept = GalleryOf(at).IsFinished(kPicture) || recordFinished;
    Restore(at);
    const Played again = Play(kPicture, 1, std::nullopt);
    ASSERT_EQ(again.result.exitCode, 0) << again.log;
    EXPECT_EQ(again.log.find("resumed:") == std::string::npos, kept) << again.log;
    const GalleryRecord gallery = GalleryOf(Files());
    ASSERT_TRUE(gallery.IsFinished(kPicture));
    EXPECT_GT(gallery.finished.at(kPicture).bestTime, 0.9 * wholeTime) << "a part of the picture timed as the whole";
    EXPECT_EQ(Saved().coins, static_cast<float>(beads * (kept ? 2 : 1))) << "each finish earns each bead's coin once";
    EXPECT_EQ(Saved().level, 0);
    EXPECT_FALSE(Files().count(PictureFile()));
  }
}

}  // namespace
}  // namespace bq
