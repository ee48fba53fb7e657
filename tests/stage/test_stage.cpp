// The play area as the player sees it: framed whole at every screen shape,
// the character kept on the ground and in view, the rig inside its limits,
// the character still once the level has ended, and every number readable.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <fstream>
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
// renderer sizes them (0 where a bead shows its tinted disc alone); with
// `inView`, only the beads whose disc is on the screen below the top bar.
std::vector<float> BeadDigitHeights(bool inView = false) {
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
      const Vector3 at = cam.WorldToScreenPoint(label.Find("Disc")->position());
      const float z = at.z;
      if (inView && (at.x < 0 || at.x > static_cast<float>(Screen::width()) || at.y < 0 ||
                     at.y > Stage::Find()->FreeWindow().top * H))
        continue;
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

// A level file of `across` x `down` beads in four bands of colour, as an import makes them.
std::string BandedLevel(int across, int down) {
  std::string text = "name Wide\ngroup A 200 60 50 red\ngroup B 60 150 70 green\n"
                     "group C 50 90 200 blue\ngroup D 230 190 60 final\ngrid\n";
  for (int y = 0; y < down; ++y) text += std::string(static_cast<size_t>(across), "ABCD"[y * 4 / down]) + "\n";
  return text;
}

// While the character stands on the picture the camera eases close enough that every digit in
// view is at least 10 px tall on a 444x962 phone, for the densest level and for a 32-across
// import, with the character in view; it eases back to the framing when the character leaves.
// The launch view stays the framing's throughout.
TEST_F(StageTest, TheCloseUpOnThePictureMakesEveryDigitInViewRead) {
  struct Case {
    const char* what;
    int level;
    bool imported;
  } cases[] = {{"the Parrot", 12, false}, {"a 32-across import", -1, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Screen::SetSize(444, 962);
    if (c.imported) {
      data.Use();
      std::filesystem::create_directories(std::filesystem::path(ImportedLevelFile("Wide")).parent_path());
      std::ofstream(ImportedLevelFile("Wide")) << BandedLevel(32, 28);
    }
    Load(c.level, [&] {
      if (c.imported) Startup().picture = "Wide";
    });
    TapToPlay();
    Step(60);
    Camera& cam = *Camera::main();
    const auto launch = [&] { return GameManager::RacerCamera()->cameraLocations.front(); };
    const Vector3 launchAt = launch().position;
    std::vector<float> before = BeadDigitHeights(true);
    std::sort(before.begin(), before.end());
    ASSERT_FALSE(before.empty());

    Place(pictureArea().transform().GetChild(0).position());
    Step(90);
    EXPECT_FLOAT_EQ(stage().closeness(), 1.0f);
    std::vector<float> heights = BeadDigitHeights(true);
    ASSERT_GE(heights.size(), 20u) << "too little of the picture in view";
    std::sort(heights.begin(), heights.end());
    EXPECT_GT(heights.front(), before.front());
    EXPECT_GE(heights.front(), 10.0f) << heights.size() << " beads in view, smallest digits " << heights.front()
                                      << " px, median " << heights[heights.size() / 2] << " px";
    std::printf("[ close-up ] %s at 444x962: %zu beads in view, digits %.1f to %.1f px (framing: %.1f px)\n", c.what,
                heights.size(), heights.front(), heights.back(), before.front());
    const Vector3 feet = cam.WorldToScreenPoint(character().position());
    EXPECT_TRUE(feet.x > 0 && feet.x < 444 && feet.y > 0 && feet.y < 962) << "the character left the view";
    EXPECT_LT(Vector3::Distance(launch().position, launchAt), 1e-3f);

    Place(stage().LanePoint());
    Step(120);
    EXPECT_FLOAT_EQ(stage().closeness(), 0.0f);
    EXPECT_LT(Vector3::Distance(cam.transform().localPosition(), launch().position), 0.01f) << "back at the framing";
  }
}

// The player's zoom: a pinch's or the wheel's factor brings the view toward the character within
// its limits, only while playing; the 0 key and a double tap go back to the framing, a single tap
// or a slow double press does not. During a pinch the stick stays still and the character with it.
TEST_F(StageTest, TheZoomComesNearerWithinItsLimitsAndGoesBack) {
  Screen::SetSize(540, 960);
  Load(3);
  InputSystem& in = InputSystem::Get();
  in.Zoom(2);
  Step();
  EXPECT_FLOAT_EQ(stage().zoom(), 1.0f) << "no zoom on the menu";
  TapToPlay();
  Step(30);
  Camera& cam = *Camera::main();
  const float framed = Vector3::Distance(cam.transform().position(), character().position());
  in.Zoom(2);
  Step(60);
  EXPECT_FLOAT_EQ(stage().zoom(), 2.0f);
  EXPECT_LT(Vector3::Distance(cam.transform().position(), character().position()), framed * 0.6f);
  in.Zoom(100);
  Step();
  EXPECT_FLOAT_EQ(stage().zoom(), stage().zoomMax);
  in.Zoom(0.001f);
  Step();
  EXPECT_FLOAT_EQ(stage().zoom(), 1.0f) << "never farther than the framing";

  const Vector2 at{270, 300};
  auto tap = [&](int held, int after) {
    in.Press(at);
    Step(held);
    in.Release(at);
    Step(after);
  };
  struct Case {
    const char* what;
    std::function<void()> act;
    bool back;
  } cases[] = {
      {"the 0 key", [&] { in.PressKey('0'); Step(); }, true},
      {"a double tap", [&] { tap(1, 5); tap(1, 1); }, true},
      {"a single tap", [&] { tap(1, 1); }, false},
      {"two slow taps", [&] { tap(1, 40); tap(1, 1); }, false},
      {"two long presses", [&] { tap(30, 5); tap(30, 1); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    in.Zoom(1.5f);
    Step(30);
    c.act();
    EXPECT_EQ(stage().zoom() == 1.0f, c.back);
  }

  // A pinch: the pointer's press and drag move neither the stick nor the character.
  Step(60);
  const Vector3 stood = character().position();
  in.SetGesture(true);
  in.Press(at);
  Step();
  in.MoveTo(at + Vector2{200, 0});
  in.Zoom(1.3f);
  Step(30);
  EXPECT_LT(Vector3::Distance(character().position(), stood), 0.01f);
  EXPECT_GT(stage().zoom(), 1.2f);
  in.Release(at);
  in.SetGesture(false);
  Step();
}

// A box's label fades while the character stands in its box (so it never hides what the
// character picks up), and only that box's; it comes back when the character leaves.
TEST_F(StageTest, ABoxsLabelFadesWhileTheCharacterStandsInIt) {
  Screen::SetSize(444, 962);
  Load(2);
  TapToPlay();
  auto alpha = [&](int id) { return box(id).numberTxt->transform().parent()->gameObject().GetComponent<CanvasGroup>()->alpha; };
  EXPECT_FLOAT_EQ(alpha(1), 1.0f);
  Place(box(1).spot1->position());
  Step(30);
  EXPECT_FLOAT_EQ(alpha(1), stage().labelFadeAlpha);
  EXPECT_FLOAT_EQ(alpha(2), 1.0f);
  Place(stage().LanePoint());
  Step(30);
  EXPECT_FLOAT_EQ(alpha(1), 1.0f);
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
