// The run's sound back end comes from its front end: the headless one installs none.
#include <gtest/gtest.h>

#include <memory>

#include "app/game_runner.h"
#include "game/game_sound.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "support/recording_audio.h"
#include "support/sdk_log.h"

namespace bq {
namespace {

using testing::RecordingAudio;

// A headless front end that looks at the engine's audio while the game runs.
class Watching : public FrontEnd {
 public:
  bool installRecorder = false;
  RecordingAudio* recorder = nullptr;
  bool anyEnabled = false;
  int recipes = -1;
  size_t played = 0;

  std::unique_ptr<Audio> OpenAudio() override {
    if (!installRecorder) return nullptr;
    auto a = std::make_unique<RecordingAudio>();
    recorder = a.get();
    return a;
  }
  bool PollInput() override {
    anyEnabled = anyEnabled || Engine::current().audio().enabled();
    return true;
  }
  void Finish() override {
    if (!recorder) return;
    recipes = recorder->recipesRun;
    played = recorder->played.size();
  }
};

TEST(RunAudio, HeadlessRunsAreSilentAndAnInstalledBackEndGetsTheGamesClipsAndEvents) {
  testing::TempDataFolder data;
  LogCapture log(false);
  Options o;
  o.headless = o.autoplay = true;
  o.frames = 60 * 12;
  o.dataDir = data.dir;
  o.report = nullptr;

  Watching headless;
  ASSERT_EQ(RunGame(o, headless).exitCode, 0);
  EXPECT_FALSE(headless.anyEnabled);

  Watching withSound;
  withSound.installRecorder = true;
  ASSERT_EQ(RunGame(o, withSound).exitCode, 0);
  EXPECT_TRUE(withSound.anyEnabled);
  EXPECT_EQ(withSound.recipes, 6);  // rendered once, before the scene was built
  EXPECT_GT(withSound.played, 10u);
}

}  // namespace
}  // namespace bq
