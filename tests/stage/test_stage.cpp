// The play area as the player sees it: framed whole at every screen shape,
// the character kept on the ground and in view, the rig inside its limits,
// the character still once the level has ended, and every number readable.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "app/bot.h"
#include "content/assets.h"
#include "content/imported_levels.h"
#include "content/level_file.h"
#include "import/picture_import.h"
#include "stage/bead_scale.h"
#include "stage/label_layout.h"
#include "stage/legibility.h"
#include "game/played_picture.h"
#include "stage/stage.h"
#include "motion/infinity_control.h"
#include "motion/racer_camera.h"
#include "picture/beed.h"
#include "picture/level.h"
#include "platform/files.h"
#include "platform/input.h"
#include "platform/physics.h"
#include "platform/render.h"
#include "platform/ui.h"
#include "support/play_scene.h"
#include "ui/base_screen.h"
#include "ui/ui_manager.h"

namespace bq::testing {
namespace {

constexpr int kLevels = 13;
const char* const kNames[kLevels] = {"Mushroom", "Heart", "Apple", "Fish", "Flower", "Cherry", "House",
                                     "Cat", "Sailboat", "Butterfly", "Owl", "Rocket", "Parrot"};
std::string LevelName(int i) { return kNames[i]; }

class StageTest : public PlaySceneTest {
 protected:
  void TearDown() override {
    Screen::SetSize(1080, 1920);
    PlaySceneTest::TearDown();
  }
  Stage& stage() { return *Stage::Find(); }
  static bool Shown(UIScreen s) {
    BaseScreen* p = GameManager::UI()->FindByScreen(s);
    return p && p->gameObject().activeInHierarchy();
  }
  std::string Problems() {
    Canvas::ForceUpdateCanvases(false);
    std::string all;
    for (auto& p : stage().LayoutProblems()) all += "\n  " + p;
    return all;
  }
  // Plays with the bot until `until` holds; every frame is checked by `each`.
  template <class Until, class Each>
  bool PlayWithBot(Until until, Each each, int maxFrames = 60 * 60 * 8) {
    Bot bot;
    for (int i = 0; i < maxFrames; ++i) {
      if (until()) return true;
      bot.Tick();
      engine->Frame(1.0 / 60.0);
      each();
    }
    return until();
  }
};

// Every level at shapes from 9:21 to 21:9 and 320x480 to 3840x2160: on the
// menu and while playing, the picture, each box in use and the bin are whole
// in the frame and clear of the interface, and no two texts, buttons or icons
// overlap.
TEST_F(StageTest, EveryLevelIsFramedWholeAtEveryShape) {
  struct Shape {
    int w, h;
  } shapes[] = {{320, 480}, {540, 960}, {444, 962}, {1080, 2520}, {768, 1024},
                {1000, 700}, {1280, 720}, {2520, 1080}, {3840, 2160}};
  for (int level = 0; level < kLevels; ++level) {
    for (Shape s : shapes) {
      Screen::SetSize(s.w, s.h);
      Load(level);
      Step(2);
      SCOPED_TRACE(LevelName(level) + " at " + std::to_string(s.w) + "x" + std::to_string(s.h));
      EXPECT_EQ(Problems(), "") << "on the menu";
      TapToPlay();
      Step(90);  // the camera settles from the menu's framing
      EXPECT_EQ(Problems(), "") << "playing";
    }
  }
}

// The complete screen at the shapes players hold phones and windows in: the finished picture
// whole between the bands, and its texts and buttons (NEXT, SAVE PICTURE) apart and on screen.
TEST_F(StageTest, TheFinishIsLaidOutAtEveryShape) {
  struct Shape {
    int w, h;
  } shapes[] = {{320, 480}, {540, 960}, {444, 962}, {1080, 2520}, {768, 1024}, {1280, 720}, {2520, 1080}};
  for (int level : {0, 12}) {
    Screen::SetSize(540, 960);
    Load(level);
    ASSERT_TRUE(PlayWithBot([&] { return Shown(UIScreen::LEVEL_COMPLETE_PANEL); }, [] {}));
    Step(60);  // faded in, the camera at its end view
    for (Shape s : shapes) {
      Screen::SetSize(s.w, s.h);
      Step(2);
      SCOPED_TRACE(LevelName(level) + " at " + std::to_string(s.w) + "x" + std::to_string(s.h));
      EXPECT_EQ(Problems(), "");
    }
  }
}

// A screen wider than tall: the picture and the boxes stand side by side, and the picture fills
// at least 60 % of the screen's height while playing, at every level.
TEST_F(StageTest, LandscapeStandsThePictureBesideTheBoxesAndFillsTheHeight) {
  struct Shape {
    int w, h;
  } shapes[] = {{1280, 720}, {1920, 1080}};
  for (Shape s : shapes)
    for (int level = 0; level < kLevels; ++level) {
      SCOPED_TRACE(LevelName(level) + " at " + std::to_string(s.w) + "x" + std::to_string(s.h));
      Load(level);
      Screen::SetSize(s.w, s.h);
      Step(2);
      TapToPlay();
      Step(90);
      Camera& cam = *Camera::main();
      Vector2 lo{1e9f, 1e9f}, hi{-1e9f, -1e9f};
      for (Vector3 p : stage().PicturePoints()) {
        Vector3 q = cam.WorldToScreenPoint(p);
        lo = {std::min(lo.x, q.x), std::min(lo.y, q.y)}, hi = {std::max(hi.x, q.x), std::max(hi.y, q.y)};
      }
      EXPECT_TRUE(stage().sideBySide());
      EXPECT_GE((hi.y - lo.y) / static_cast<float>(s.h), 0.6f) << "the picture spans y " << lo.y << " to " << hi.y;
      for (auto& b : GameManager::Instance()->boxes) {
        if (!b || !b->gameObject().activeSelf()) continue;
        Vector3 c = cam.WorldToScreenPoint(b->transform().position());
        EXPECT_GT(c.x, hi.x) << "box " << b->id() << " is not beside the picture";
      }
      EXPECT_EQ(Problems(), "");
    }
}

// A resize while playing reframes at once.
TEST_F(StageTest, AResizeReframesAtOnce) {
  Screen::SetSize(540, 960);
  Load(12);
  TapToPlay();
  Step(90);
  Screen::SetSize(1280, 720);
  Step(1);
  EXPECT_EQ(Problems(), "");
}

// Turned sideways on the menu the bin stands turned in its column, and a drain there works from
// either of its standing spots; turned back upright it stands as before under the boxes.
TEST_F(StageTest, TheBinTurnsWithTheScreenAndDrainsEitherWay) {
  Screen::SetSize(540, 960);
  Load(3);
  const Quaternion upright = bin().transform().rotation();
  Screen::SetSize(1280, 720);
  Step(2);
  ASSERT_TRUE(stage().sideBySide());
  EXPECT_GT(Quaternion::Angle(upright, bin().transform().rotation()), 89.0f);
  TapToPlay();
  Box& b = bin();
  for (Transform* spot : {b.spot1.get(), b.spot2.get()}) {
    CollectFrom(1);
    Place(spot->position());
    ASSERT_EQ(player().playerMode, Player::PlayerMode::DRAIN);
    player().OnWalkStopped();
    ASSERT_TRUE(StepUntil([&] { return player().beedsHolding == 0 && !player().drainCor.running(); }));
  }
  Load(3);  // a new level, on the menu of a screen turned upright again
  Screen::SetSize(540, 960);
  Step(2);
  EXPECT_FALSE(stage().sideBySide());
  EXPECT_LT(Quaternion::Angle(upright, bin().transform().rotation()), 0.01f);
  EXPECT_EQ(Problems(), "");
}

// The character, driven against every edge and corner for long enough to
// cross the whole ground, stays on it and in view.
TEST_F(StageTest, TheCharacterStaysOnTheGroundAndInView) {
  Screen::SetSize(540, 960);
  for (int level : {0, 12}) {
    Load(level);
    TapToPlay();
    const Vector3 lo = stage().groundMin, hi = stage().groundMax;
    for (Vector2 d : {Vector2{1, 0}, Vector2{-1, 0}, Vector2{0, 1}, Vector2{0, -1}, Vector2{1, 1}, Vector2{-1, 1},
                      Vector2{1, -1}, Vector2{-1, -1}}) {
      SCOPED_TRACE(LevelName(level) + " steering (" + std::to_string(d.x) + ", " + std::to_string(d.y) + ")");
      Vector2 at{270, 300};
      InputSystem::Get().Press(at);
      Step();
      InputSystem::Get().MoveTo(at + d.normalized() * 400);
      for (int i = 0; i < 300; ++i) {  // 6 s at full speed: across the ground and into the wall
        Step();
        Vector3 p = character().position();
        ASSERT_TRUE(p.x > lo.x && p.x < hi.x && p.z > lo.z && p.z < hi.z) << "left the ground at " << p.x << ", " << p.z;
        Vector3 s = Camera::main()->WorldToScreenPoint(p + Vector3{0, 1, 0});
        ASSERT_TRUE(s.z > 0 && s.x >= 0 && s.x <= 540 && s.y >= 0 && s.y <= 960) << "out of view at " << s.x << ", " << s.y;
      }
      InputSystem::Get().Release(at + d.normalized() * 400);
      Step(30);
    }
  }
}

// Over a whole level played by the bot, the rig never leaves its limits, and
// the limits are where the character can go: the routines' hand-back and the
// follow agree, so the camera never lurches out and back.
TEST_F(StageTest, TheRigStaysWithinItsLimitsEveryFrame) {
  Screen::SetSize(540, 960);
  for (int level : {0, 12}) {
    Load(level);
    RacerCamera& rig = *GameManager::RacerCamera();
    int frames = 0;
    bool done = PlayWithBot([&] { return Shown(UIScreen::LEVEL_COMPLETE_PANEL); },
                            [&] {
                              Vector3 p = rig.transform().position();
                              ++frames;
                              ASSERT_TRUE(p.x >= rig.minLimit.x - 1e-3f && p.x <= rig.maxLimit.x + 1e-3f &&
                                          p.z >= rig.minLimit.z - 1e-3f && p.z <= rig.maxLimit.z + 1e-3f)
                                  << LevelName(level) << ": frame " << frames << " the rig is at " << p.x << ", "
                                  << p.z;
                            });
    ASSERT_TRUE(done) << LevelName(level) << " was not completed";
    Step(60);
    EXPECT_EQ(Problems(), "") << "the end view";
  }
}

// Holding the stick while the last ball lands: the character stops when the
// level ends, and stays stopped after the release.
TEST_F(StageTest, TheCharacterStopsWhenTheLevelEnds) {
  Load(0);
  Level& pic = level();
  // The bot plays until the last delivery run has begun.
  bool lastRun = PlayWithBot(
      [&] {
        return player().dropCor.running() &&
               pic.beedsPasted() + static_cast<float>(player().beedsHolding) >= pic.totalBeeds();
      },
      [] {});
  ASSERT_TRUE(lastRun);
  InputSystem::Get().Release({0, 0});
  Step();
  Vector2 at{270, 300};
  InputSystem::Get().Press(at);
  Step();
  InputSystem::Get().MoveTo(at + Vector2{-400, 0});
  ASSERT_TRUE(StepUntil([] { return Shown(UIScreen::LEVEL_COMPLETE_PANEL); }, 60 * 30));
  Step(2);
  Vector3 stoppedAt = character().position();
  Step(120);
  EXPECT_LT(Vector3::Distance(character().position(), stoppedAt), 1e-4f) << "still walking with the stick held";
  InputSystem::Get().Release(at + Vector2{-400, 0});
  Step(120);
  EXPECT_LT(Vector3::Distance(character().position(), stoppedAt), 1e-4f) << "walking after the release";
}

// The move to the end view goes one way: from the frame the level ends, every frame brings the
// camera nearer to where the move ends, none pulls it back first.
TEST_F(StageTest, TheMoveToTheEndViewNeverStepsBack) {
  Screen::SetSize(540, 960);
  for (int level : {0, 12}) {
    Load(level);
    RacerCamera& rig = *GameManager::RacerCamera();
    Transform& cam = Camera::main()->transform();
    std::vector<Vector3> path;
    bool started = false;
    ASSERT_TRUE(PlayWithBot([&] { return started && !rig.transition; },
                            [&] {
                              if (rig.transition && Shown(UIScreen::LEVEL_COMPLETE_PANEL)) started = true;
                              if (started) path.push_back(cam.position());
                            }));
    Step(30);
    const Vector3 end = cam.position();
    ASSERT_GT(path.size(), 20u);
    for (size_t i = 1; i < path.size(); ++i)
      EXPECT_LE(Vector3::Distance(path[i], end), Vector3::Distance(path[i - 1], end) + 1e-3f)
          << LevelName(level) << ": frame " << i << " of the move steps back (height " << path[i - 1].y << " -> "
          << path[i].y << ")";
  }
}

// The finish counts this level's coins up, never down, to the beads of the
// picture, and names the picture in its compliment.
TEST_F(StageTest, TheFinishCountsUpTheCoinsEarnedAndShowsTheCompliment) {
  Load(0);
  ASSERT_TRUE(PlayWithBot([&] { return Shown(UIScreen::LEVEL_COMPLETE_PANEL); }, [] {}));
  const std::string all = "+" + std::to_string(static_cast<int>(level().totalBeeds()));
  int last = -1;
  for (int i = 0; i < 60 * 10 && stage().earnedTxt->text != all; ++i) {
    Step();
    int shown = std::stoi(stage().earnedTxt->text.substr(1));
    EXPECT_GE(shown, last);
    last = shown;
  }
  EXPECT_EQ(stage().earnedTxt->text, all);
  EXPECT_NE(stage().complimentTxt->text.find("Mushroom"), std::string::npos) << stage().complimentTxt->text;
}

// The height in pixels of the digits of every unfilled bead's number, as the
// renderer sizes them (0 where a bead shows its tinted disc alone).
std::vector<float> BeadDigitHeights() {
  std::vector<float> out;
  Camera& cam = *Camera::main();
  const float H = static_cast<float>(Screen::height());
  const float tanHalf = std::tan(cam.fieldOfView * 0.5f * Mathf::Deg2Rad);
  Transform& root = *GameManager::Level()->beedsRoot;
  for (int g = 0; g < root.childCount(); ++g)
    for (int b = 0; b < root.GetChild(g).childCount(); ++b) {
      Beed* bead = root.GetChild(g).GetChild(b).gameObject().GetComponent<Beed>();
      if (!bead || !bead->numberInstance || !bead->numberInstance->activeInHierarchy()) continue;
      Transform& label = bead->numberInstance->transform();
      const Text* number = label.Find("Number")->gameObject().GetComponent<Text>();
      const RectTransform* disc = label.Find("Disc")->gameObject().GetComponent<RectTransform>();
      const float units = label.lossyScale().y;
      const float z = cam.WorldToScreenPoint(label.Find("Disc")->position()).z;
      const float px = LabelLayout::BeadTextPixels(H * 0.5f / (tanHalf * z), number->fontSize * units,
                                                   LabelLayout::kDigitWidth * static_cast<float>(number->text.size()),
                                                   disc->sizeDelta.x * units, H);
      out.push_back(px * LabelLayout::kDigitHeight);
    }
  return out;
}

// The densest level of the rotation reads while playing at a phone's 540x960:
// every bead's number is drawn, its digits at least 10 px tall.
TEST_F(StageTest, TheParrotsNumbersReadAt540x960) {
  Screen::SetSize(540, 960);
  Load(12);
  TapToPlay();
  Step(90);
  std::vector<float> heights = BeadDigitHeights();
  ASSERT_FALSE(heights.empty());
  std::sort(heights.begin(), heights.end());
  EXPECT_GE(heights.front(), 10.0f) << "smallest digits " << heights.front() << " px, median "
                                    << heights[heights.size() / 2] << " px, largest " << heights.back() << " px";
}

// Every number and label reads at 4.5:1 or better on what it sits on: bead
// numbers on their tinted discs (lit and dimmed, over the picture's board)
// for every colour of the 13 palettes and of pictures with white in them, and
// the interface's texts on their plates over the lightest and the darkest
// scene behind them.
TEST(Legibility, EveryNumberAndLabelHasEnoughContrast) {
  using namespace Legibility;
  std::vector<std::vector<Color>> palettes = {
      {Color::FromBytes(255, 255, 255), Color::FromBytes(220, 40, 40)},
      {Color::FromBytes(242, 242, 239), Color::FromBytes(91, 95, 184), Color::FromBytes(181, 182, 190),
       Color::FromBytes(53, 55, 116), Color::FromBytes(243, 228, 180), Color::FromBytes(26, 21, 31)}};
  for (const char* name : kNames) {
    const std::string f = Assets::Dir() + "/Levels/" + name + ".txt";
    std::string text, error;
    ASSERT_TRUE(Files::ReadText(f, text)) << f;
    LevelDefinition def;
    ASSERT_TRUE(ParseLevel(text, f, def, error)) << error;
    palettes.emplace_back();
    for (const auto& g : def.groups) palettes.back().push_back(g.color);
  }
  const Color dim = Color::FromBytes(191, 191, 191, 70);
  for (size_t p = 0; p < palettes.size(); ++p) {
    const Color board = BoardColour(palettes[p]);
    for (Color g : palettes[p])
      for (Color disc : {kLitDisc, dim}) {
        BeadLabel l = BeadLabelColours(g, disc, board);
        EXPECT_GE(Contrast(l.text, Over(l.disc, board)), kMinContrast) << "palette " << p << " alpha " << disc.a;
      }
  }
  const Color backdrops[] = {Color::white(), Color::black(), Color::FromBytes(126, 196, 120), kMat};
  for (Color back : backdrops) {
    EXPECT_GE(Contrast(kText, Over(kPlate, back)), kMinContrast) << "header and footer texts";
    EXPECT_GE(Contrast(kText, Over(kNextButton, back)), kMinContrast) << "the next button";
    EXPECT_GE(Contrast(kText, Over(kRetryButton, back)), kMinContrast) << "the retry button";
    EXPECT_GE(Contrast(kText, Over(kSaveButton, back)), kMinContrast) << "the save button";
  }
  EXPECT_GE(Contrast(kDarkText, kBoxPlate), kMinContrast) << "a box's number and fill";
}

}  // namespace
}  // namespace bq::testing
namespace bq::testing {
namespace {
// The board is chosen against the picture: where a white or pale group would
// vanish into the pale mat, another board makes every bead, filled and
// waiting, stand out from it; a picture that stands out on the mat keeps it.
TEST(Legibility, EveryBeadStandsOutFromItsBoard) {
  using namespace Legibility;
  struct Case {
    const char* what;
    std::vector<Color> palette;
    bool mat;
  };
  const Case cases[] = {
      {"white and red", {Color::FromBytes(255, 255, 255), Color::FromBytes(220, 40, 40)}, false},
      {"a cloud: white, pale grey, blue", {Color::white(), Color::FromBytes(200, 204, 212), Color::FromBytes(60, 110, 220)}, false},
      {"a drawing with whites and darks",
       {Color::FromBytes(242, 242, 239), Color::FromBytes(91, 95, 184), Color::FromBytes(181, 182, 190),
        Color::FromBytes(53, 55, 116), Color::FromBytes(243, 228, 180), Color::FromBytes(26, 21, 31)},
       false},
      {"red, green, blue", {Color::FromBytes(220, 40, 40), Color::FromBytes(40, 160, 60), Color::FromBytes(40, 80, 200)}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Color board = BoardColour(c.palette);
    EXPECT_EQ(board == kMat, c.mat);
    for (Color g : c.palette) {
      EXPECT_GE(Difference(g, board), kBoardDifference) << "filled";
      EXPECT_GE(Difference(Over(BeadLabelColours(g, kLitDisc, board).disc, board), board), kBoardDifference * 0.5f)
          << "waiting";
    }
  }
}

// What the import preview foretells of a picture's digits, from the menu, is
// what the game then draws while playing (within a pixel), at phone and
// tablet shapes and for small to large pictures of few to many colours.
TEST_F(StageTest, TheDigitsForetoldOnTheMenuAreTheDigitsPlayed) {
  std::vector<unsigned char> px(200 * 200 * 4);
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 200; ++x) {
      unsigned char* p = &px[static_cast<size_t>(y * 200 + x) * 4];
      p[0] = static_cast<unsigned char>((x / 25) * 30), p[1] = static_cast<unsigned char>((y / 40) * 50), p[2] = 128;
      p[3] = 255;
    }
  for (int across : {16, 24, 32, 48})
    for (auto [w, h] : {std::pair{444, 962}, {540, 960}, {768, 1024}}) {
      SCOPED_TRACE(std::to_string(across) + " across at " + std::to_string(w) + "x" + std::to_string(h));
      PictureSettings s;
      s.width = across;
      s.colours = 2 + across / 8;
      s.name = "P" + std::to_string(across);
      ImportedPicture made;
      std::string error;
      ASSERT_TRUE(ImportPicture({200, 200, px.data()}, s, made, error)) << error;
      Screen::SetSize(w, h);
      // Foretold on the menu of the rotation's first level, whose boxes are not the picture's.
      Load(0);
      Step(2);
      const float foretold = BeadScale::DigitPixels(
          BeadScale::Spacing(made.columns, made.rows),
          stage().PicturePixelsPerUnitWhilePlaying(made.columns, made.rows, static_cast<int>(made.groups.size())),
          static_cast<float>(h));
      Load(0, [&] {
        ASSERT_TRUE(SaveImportedLevel(made, s.name, error)) << error;
        PlayedPicture::Current().chosen = s.name;
      });
      TapToPlay();
      Step(90);
      std::vector<float> played = BeadDigitHeights();
      ASSERT_FALSE(played.empty());
      std::sort(played.begin(), played.end());
      EXPECT_NEAR(foretold, played.front(), 1.0f) << "median played " << played[played.size() / 2];
    }
}
}  // namespace
}  // namespace bq::testing
