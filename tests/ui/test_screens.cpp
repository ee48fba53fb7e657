// The interface of the real scene: switching screens, fades on the scaled
// clock, the menu tap, the counters, the HUD prompts, the label pool and the
// coin reward label.
#include <gtest/gtest.h>

#include <algorithm>

#include "support/analytics_sdk_fake.h"
#include "player/player.h"
#include "support/main_scene_fixture.h"
#include "ui/default_object_pool.h"

namespace bq {
namespace {

using Screen = UIManager::Screen;

// Each test runs against a freshly loaded main scene with a recording analytics sink. SetUp
// installs the sink before LoadMain, so events sent while the scene loads reach it too, and takes
// the UI manager only afterwards, because it comes with the scene. The tests then drive that
// manager directly or through simulated input, advance frames with Step, and read the results from
// the panels, labels, sliders and pools.
class ScreensTest : public testing::MainSceneTest {
 protected:
  FakeAnalyticsSdk analytics;
  UIManager* ui = nullptr;
  void SetUp() override {
    MainSceneTest::SetUp();
    SetAnalytics(&analytics);
    LoadMain();
    ui = GameManager::UI();
  }
  void TearDown() override {
    // The fake is a member of this fixture and dies with it, so the global pointer to it is
    // cleared first.
    SetAnalytics(nullptr);
    MainSceneTest::TearDown();
  }
  // Only for values a panel carries: FindByScreen returns null for the rest, and this dereferences
  // the result.
  BaseScreen& Panel(Screen s) { return *ui->FindByScreen(s); }
  static float Alpha(BaseScreen& s) { return s.group()->alpha; }
};

TEST_F(ScreensTest, SwitchingHidesAtOnceAndShowsOne) {
  ASSERT_EQ(ShownScreens(), std::vector<Screen>{Screen::MENU_PANEL});
  // MENU_PANEL comes last so that the menu is the shown screen when the repeat switch below
  // begins.
  for (Screen s : {Screen::GAME_PLAY_PANEL, Screen::LEVEL_COMPLETE_PANEL, Screen::LEVEL_FAILED_PANEL,
                   Screen::MENU_PANEL}) {
    ui->SwitchScreen(s);
    EXPECT_EQ(ShownScreens(), std::vector<Screen>{s});
    EXPECT_EQ(Panel(s).Screen(), s);
  }
  // The screen already shown restarts its fade from alpha 1 and ends interactable.
  BaseScreen& menu = Panel(Screen::MENU_PANEL);
  Step(40, 0.02);
  // Cleared by hand after the first fade has had 0.8 s to run, so the final check passes only if
  // the repeated switch sets the flag again.
  menu.group()->interactable = false;
  ui->SwitchScreen(Screen::MENU_PANEL);
  EXPECT_EQ(Alpha(menu), 1);
  Step(40, 0.02);
  EXPECT_EQ(Alpha(menu), 1);
  EXPECT_TRUE(menu.group()->interactable);
  // No screen carries this value: all stay hidden, and nothing fails.
  ui->SwitchScreen(static_cast<Screen>(9));
  EXPECT_TRUE(ShownScreens().empty());
  EXPECT_EQ(ui->FindByScreen(static_cast<Screen>(9)), nullptr);
  Step(3);
}

TEST_F(ScreensTest, FadesFollowScaledTime) {
  BaseScreen& game = Panel(Screen::GAME_PLAY_PANEL);
  ASSERT_EQ(game.duration, 0.5f);
  CanvasGroup& g = *game.group();
  // The frame counts stop each fade short of its end. Scale 1 gives 3 steps of 0.1 s, 0.3 / 0.5 =
  // alpha 0.6; scale 0.5 gives 5 steps of 0.05 s, alpha 0.5; scale 0.25 gives 10 steps of 0.025 s,
  // again 0.5.
  struct Case {
    double scale;
    int frames;  // of 0.1 s real time after the call, with the fade still running
  } cases[] = {{1.0, 2}, {0.5, 4}, {0.25, 9}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scale);
    ui->SwitchScreen(Screen::MENU_PANEL);
    // A fade starts from the current alpha, and the case before left it at 1, so alpha and both
    // flags are reset while the menu is the shown screen.
    g.alpha = 0;
    g.interactable = g.blocksRaycasts = false;
    Time::SetTimeScale(c.scale);
    Step(1, 0.1);  // the scaled frame time the first fade step reads
    ui->SwitchScreen(Screen::GAME_PLAY_PANEL);
    Step(c.frames, 0.1);
    // One step inside the call, one at the end of each frame, each of the scaled frame time.
    EXPECT_NEAR(g.alpha, 0.1 * c.scale * (c.frames + 1) / 0.5, 1e-4);
    EXPECT_FALSE(g.interactable) << "still fading";
    // Enough frames for a whole fade plus one, whatever has already run: 6 at scale 1, 11 at 0.5
    // and 21 at 0.25.
    Step(static_cast<int>(0.5 / (0.1 * c.scale)) + 1, 0.1);
    EXPECT_EQ(g.alpha, 1);
    EXPECT_TRUE(g.interactable);
    EXPECT_TRUE(g.blocksRaycasts);
  }

  // Time scale 0 holds a fade where it is.
  ui->SwitchScreen(Screen::MENU_PANEL);
  g.alpha = 0;
  Time::SetTimeScale(0);
  // One frame at scale 0 must pass before the switch. The step taken inside the call reads the
  // last frame time, which would otherwise still be nonzero and lift alpha off 0.
  Step(1, 0.1);
  ui->SwitchScreen(Screen::GAME_PLAY_PANEL);
  Step(50, 0.1);
  EXPECT_EQ(g.alpha, 0);
  Time::SetTimeScale(1);
  Step(6, 0.1);
  EXPECT_EQ(g.alpha, 1);

  // A fade-out ends hidden and no longer interactable.
  game.Hide(false);
  Step(1, 0.1);
  // Two steps have run, one inside Hide and one at the end of the frame, each taking off 0.1 / 0.5
  // = 0.2, so 1 becomes 0.6. The object has to stay active until the fade is over.
  EXPECT_NEAR(g.alpha, 0.6f, 1e-4);
  EXPECT_TRUE(game.gameObject().activeSelf());
  Step(6, 0.1);
  EXPECT_EQ(g.alpha, 0);
  EXPECT_FALSE(game.gameObject().activeSelf());
  EXPECT_FALSE(g.interactable);
  EXPECT_FALSE(g.blocksRaycasts);
}

TEST_F(ScreensTest, ZeroDurationSwitchesFlagsAtOnce) {
  BaseScreen& game = Panel(Screen::GAME_PLAY_PANEL);
  CanvasGroup& g = *game.group();
  game.duration = 0;
  // An alpha that is neither end of a fade shows that a zero duration leaves it alone: Show and
  // Hide change only the flags and the active state, with no division by the duration showing up
  // in alpha.
  g.alpha = 0.3f;
  g.interactable = false;
  game.Show();
  EXPECT_EQ(g.alpha, 0.3f);
  EXPECT_TRUE(g.interactable);
  game.Hide(false);
  EXPECT_FALSE(game.gameObject().activeSelf());
  EXPECT_EQ(g.alpha, 0.3f);
}

TEST_F(ScreensTest, TheFirstReleaseOnTheMenuStartsTheLevelOnce) {
  InputSystem::Get().Press({270, 480});
  Step(3);
  EXPECT_EQ(ShownScreens(), std::vector<Screen>{Screen::MENU_PANEL}) << "a press alone does nothing";
  InputSystem::Get().Release({270, 480});
  Step();
  EXPECT_EQ(ShownScreens(), std::vector<Screen>{Screen::GAME_PLAY_PANEL});
  EXPECT_EQ(GameManager::status(), GameManager::Status::STARTED);
  // A further tap during play. It must not add a second progression event, which the count at the
  // end checks.
  Tap();
  // Even with the menu back, a started level is not started again.
  ui->SwitchScreen(Screen::MENU_PANEL);
  // The tap still brings the game panel back, at another point of the screen, but the start event
  // stays at one.
  Tap({1000, 1900});
  EXPECT_EQ(ShownScreens(), std::vector<Screen>{Screen::GAME_PLAY_PANEL});
  auto events = analytics.CallsOf("progression");
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].status, ProgressionStatus::Start);
  EXPECT_EQ(events[0].text, "Level-0-Mushroom");
}

TEST_F(ScreensTest, LevelAndCoinTexts) {
  struct Level {
    int level;
    const char* text;
  } levels[] = {{0, "LEVEL 0"}, {1, "LEVEL 1"}, {14, "LEVEL 14"}, {-3, "LEVEL -3"}};
  for (auto& c : levels) {
    ui->SetLevel(c.level);
    EXPECT_EQ(ui->levelTxt->text, c.text);
  }
  struct Coins {
    float coins;
    // Values are padded to four digits, rounded to whole coins, and not cut when longer. 2.5 gives
    // 0003, so a half goes up here and not to the even neighbour, which would be 0002.
    const char* text;
  } coins[] = {{0, "0000"}, {7, "0007"}, {41.4f, "0041"}, {2.5f, "0003"}, {9999, "9999"}, {12345, "12345"}};
  for (auto& c : coins) {
    ui->RefreshCoins(c.coins);
    EXPECT_EQ(ui->coinsTxt->text, c.text) << c.coins;
  }
}

TEST_F(ScreensTest, HudPrompts) {
  ui->SetTapTxt("tap");
  ui->EnableTapTxt(true);
  ui->SetTutorialTxt("walk");
  ui->EnableTutorialTxt(true);
  ui->EnableRule(true);
  ui->EnableHandCursor(true);
  ui->SetLevelCompleteTxt("WELL DONE");
  EXPECT_EQ(ui->swipeToTxt->text, "tap");
  EXPECT_EQ(ui->tutorialTxt->text, "walk");
  EXPECT_EQ(ui->levelCompleteTxt->text, "WELL DONE");
  for (Component* c : std::initializer_list<Component*>{ui->swipeToTxt.get(), ui->tutorialTxt.get(),
                                                         ui->ruleTxt.get(), ui->handIcon.get()})
    EXPECT_TRUE(c->gameObject().activeSelf()) << c->gameObject().name;
  EXPECT_EQ(ui->HandIconPosition(), ui->handIcon->transform().position());
  ui->EnableTapTxt(false);
  ui->EnableHandCursor(false);
  EXPECT_FALSE(ui->swipeToTxt->gameObject().activeSelf());
  EXPECT_FALSE(ui->handIcon->gameObject().activeSelf());

  // Two pulses on the tap-tap label; one switch-off stops both at 1.3423.
  Transform& t = ui->tapTapTxt->transform();
  // The second call comes while the first pulse is running, so two are active on the same
  // transform when the label is switched off.
  ui->EnableTapTapTxt(true);
  ui->EnableTapTapTxt(true);
  Step(7, 0.02);
  EXPECT_GT(t.localScale().x, 1.0f);
  ui->EnableTapTapTxt(false);
  // Long enough for a pulse that was left running to move the scale away from the expected value.
  Step(20, 0.02);
  EXPECT_FALSE(ui->tapTapTxt->gameObject().activeSelf());
  EXPECT_NEAR(t.localScale().x, 1.3423f, 1e-6f);
}

TEST_F(ScreensTest, ComplimentShowsForOneAndAHalfSeconds) {
  Text& t = *ui->complimentTxt;
  ui->SetCompliment("NICE");
  EXPECT_EQ(t.text, "NICE");
  Step(1, 0.02);
  EXPECT_EQ(t.color.a, 1);
  // With the frame before, 71 frames have passed, just short of the 1.5 s limit.
  Step(70, 0.02);  // 1.42 s
  EXPECT_EQ(t.color.a, 1);
  ui->SetCompliment("GREAT");  // replaces the text at once; the first run still hides it on time
  EXPECT_EQ(t.text, "GREAT");
  // Now 76 frames, 1.52 s after the first call but only 0.1 s after the second, so the label hides
  // on the first call's clock.
  Step(5, 0.02);
  EXPECT_EQ(t.color.a, 0);
  // Runs to 3.02 s, past the second call's own end at 2.92 s, to show that its run does not bring
  // the label back.
  Step(75, 0.02);
  EXPECT_EQ(t.color.a, 0);
}

TEST_F(ScreensTest, ProgressAndTapTapSliders) {
  // The scene leaves both sliders out; give the manager its own.
  auto makeSlider = [](const char* name) -> Slider& {
    GameObject& g = GameObject::Create(name);
    g.AddComponent<RectTransform>();
    return g.AddComponent<Slider>();
  };
  Slider& progress = makeSlider("Progress");
  Slider& power = makeSlider("Power");
  TapTapSlider& colours = power.gameObject().AddComponent<TapTapSlider>();
  // The two ends differ in red, blue and alpha, so each of these channels shows the blend on its
  // own.
  colours.startColor = {0, 0, 1, 0.5f};
  colours.endColor = {1, 0, 0, 1};
  colours.fillImg = &GameObject::Create("Fill").AddComponent<Image>();
  colours.powerTxt = &GameObject::Create("Power%").AddComponent<Text>();
  ui->slider = &progress;
  ui->tapTapSlider = &power;

  ui->EnableProgress(false);
  EXPECT_FALSE(progress.gameObject().activeSelf());
  ui->EnableProgress(true);
  ui->UpdateProgress(0.37f);
  Step(15, 0.02);  // 0.3 s
  EXPECT_NEAR(progress.value(), 0.37f, 1e-6f);

  // The text shows the raw percentage, at least two digits wide, while the colour and the slider
  // value are held to 0..1. At 0.05 the fill is 5% of the way from start to end: red 0.05, blue
  // 0.95, alpha 0.5 + 0.05 * 0.5 = 0.525. At 1.5 the text says 150% but the colour is the end
  // colour.
  struct Case {
    float progress;
    const char* text;
    Color fill;
  } cases[] = {
      {0.05f, "05%", {0.05f, 0, 0.95f, 0.525f}},
      {1, "100%", {1, 0, 0, 1}},
      {1.5f, "150%", {1, 0, 0, 1}},
      {-0.2f, "-20%", {0, 0, 1, 0.5f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.progress);
    ui->UpdateTapTapProgress(c.progress);
    EXPECT_EQ(colours.powerTxt->text, c.text);
    Color f = colours.fillImg->color;
    EXPECT_NEAR(f.r, c.fill.r, 1e-6f);
    EXPECT_NEAR(f.b, c.fill.b, 1e-6f);
    EXPECT_NEAR(f.a, c.fill.a, 1e-6f);
    Step(15, 0.02);
    EXPECT_NEAR(power.value(), std::clamp(c.progress, 0.0f, 1.0f), 1e-6f);
  }
  ui->EnableTapTapSlider(false);
  EXPECT_FALSE(power.gameObject().activeSelf());
  EXPECT_FALSE(ui->tapTapTxt->gameObject().activeSelf());
}

// ---------------------------------------------------------------------------
// The pool of reward labels and the reward routine.

TEST_F(ScreensTest, PoolHandsOutFirstInFirstOut) {
  GameObject& tpl = CreateTemplate("Label");
  tpl.AddComponent<CanvasGroup>();
  GameObject& holder = GameObject::Create("Pool");
  DefaultObjectPool& pool = holder.AddComponent<DefaultObjectPool>();
  // Template and capacity have to be in place before InitPool, which builds the idle objects from
  // them.
  pool.objectToPool = &tpl;
  pool.poolCapacity = 3;
  pool.InitPool();
  ASSERT_EQ(pool.queue.size(), 3u);
  // Keeps the creation order, since Take removes entries from the queue and the later checks need
  // to know which object was which.
  std::vector<GameObject*> made;
  for (auto& r : pool.queue) {
    EXPECT_FALSE(r->activeSelf());
    EXPECT_EQ(r->transform().parent(), &holder.transform());
    made.push_back(r.get());
  }
  GameObject* a = pool.Take();
  GameObject* b = pool.Take();
  EXPECT_EQ(a, made[0]);
  EXPECT_EQ(b, made[1]);
  EXPECT_TRUE(a->activeSelf());
  // Leaves the object as a user might, detached, scaled and half faded. Return has to undo all of
  // this, or the next taker would get a label in that state.
  a->transform().SetParent(nullptr);
  a->transform().SetLocalScale({3, 3, 3});
  a->GetComponent<CanvasGroup>()->alpha = 0.2f;
  pool.Return(*a);
  EXPECT_FALSE(a->activeSelf());
  EXPECT_EQ(a->transform().parent(), &holder.transform());
  EXPECT_EQ(a->transform().localScale(), Vector3::one());
  EXPECT_EQ(a->GetComponent<CanvasGroup>()->alpha, 1);
  // After two takes the queue held only made[2], and Return put a behind it, so the takes give
  // made[2], then a, then null.
  EXPECT_EQ(pool.Take(), made[2]);
  EXPECT_EQ(pool.Take(), a) << "returned earliest, taken first";
  EXPECT_EQ(pool.Take(), nullptr);
  // Returning an idle object twice queues it twice.
  pool.Return(*b);
  pool.Return(*b);
  // Return does not check for duplicates, so two takers can hold the same object. Callers must
  // return each object once per Take.
  EXPECT_EQ(pool.Take(), b);
  EXPECT_EQ(pool.Take(), b);

  // The capacity is left at its default here, and Take on the resulting pool gives null instead of
  // making an object on demand.
  DefaultObjectPool& none = GameObject::Create("Empty").AddComponent<DefaultObjectPool>();
  none.objectToPool = &tpl;
  none.InitPool();
  EXPECT_EQ(none.Take(), nullptr);
}

TEST_F(ScreensTest, RewardLabelRisesFadesAndReturns) {
  DefaultObjectPool& pool = *ui->plusOnePool;
  const size_t idle = pool.queue.size();
  // The last part of the test needs a second label: once the first is back at the end of the
  // queue, the front must be a different one.
  ASSERT_GE(idle, 2u);
  GameObject* first = pool.queue.front().get();
  const Vector3 anchor{1, 0, 4};
  Step(1, 0.02);
  ui->StartRoutine(ui->PlayPlusOneAnimation(anchor, 20, 5));
  EXPECT_EQ(pool.queue.size(), idle) << "shown a frame later";
  EXPECT_FALSE(first->activeSelf());
  Step(1, 0.02);
  ASSERT_EQ(pool.queue.size(), idle - 1);
  EXPECT_TRUE(first->activeSelf());
  // The label lives in screen space, so the expected start is the world anchor, raised by 0.3,
  // projected through the main camera.
  const Vector3 start = Camera::main()->WorldToScreenPoint(anchor + Vector3::up() * 0.3f);
  EXPECT_NEAR(first->transform().position().x, start.x, 1e-3f);
  EXPECT_NEAR(first->transform().position().y, start.y, 1e-3f);
  const std::vector<Ref<Image>>& images = first->GetComponent<PlusOne>()->images;
  for (size_t i = 0; i < images.size(); ++i) EXPECT_EQ(images[i]->gameObject().activeSelf(), i == 2) << i;

  // Out for 0.8 s of physics steps, counted from the frame after it was shown.
  Step(39, 0.02);
  EXPECT_TRUE(first->activeSelf());
  EXPECT_LT(first->GetComponent<CanvasGroup>()->alpha, 0.1f);
  Step(1, 0.02);
  EXPECT_FALSE(first->activeSelf());
  EXPECT_EQ(pool.queue.size(), idle);
  EXPECT_EQ(pool.queue.back().get(), first);
  EXPECT_EQ(first->GetComponent<CanvasGroup>()->alpha, 1);
  // The move goes on to the level label's height over 3.5 s.
  Step(140, 0.02);
  EXPECT_NEAR(first->transform().position().y, ui->LevelBarPosition().y, 1e-2f);
  EXPECT_NEAR(first->transform().position().x, start.x, 1e-2f);

  // A value without a picture still shows, moves and returns.
  GameObject* next = pool.queue.front().get();
  // This call passes a transform to start from instead of a fixed point.
  ui->StartRoutine(ui->PlayPlusOneAnimation(Ref<Transform>(&GameManager::Player()->transform()), 7, 0));
  Step(2, 0.02);
  ASSERT_TRUE(next->activeSelf());
  for (auto& img : next->GetComponent<PlusOne>()->images) EXPECT_FALSE(img->gameObject().activeSelf());
  Step(40, 0.02);
  EXPECT_FALSE(next->activeSelf());
}

TEST_F(ScreensTest, RewardWithAnEmptyPoolShowsNothingAndGoesOn) {
  DefaultObjectPool& pool = *ui->plusOnePool;
  // Holds the labels taken out, so that the pool is truly empty for the first run and can be
  // refilled for the second.
  std::vector<GameObject*> out;
  while (GameObject* g = pool.Take()) out.push_back(g);
  LogCapture log;
  ui->StartRoutine(ui->PlayPlusOneAnimation(Vector3{}, 1, 0));
  Step(60, 0.02);
  EXPECT_TRUE(pool.queue.empty());
  // Running out of labels is a normal case: the routine ends without a log line.
  EXPECT_TRUE(log.lines().empty()) << ::testing::PrintToString(log.lines());
  for (GameObject* g : out) pool.Return(*g);
  ui->StartRoutine(ui->PlayPlusOneAnimation(Vector3{}, 1, 0));
  // One frame is enough for the routine to take its label, which leaves one fewer than were
  // returned.
  Step(1, 0.02);
  EXPECT_EQ(pool.queue.size(), out.size() - 1) << "labels returned are used again";
}

TEST_F(ScreensTest, ARewardLabelOutlivingItsManagerStillReturnsToThePool) {
  // Fetched before the manager is destroyed, because ui must not be used after that.
  DefaultObjectPool& pool = *ui->plusOnePool;
  const size_t idle = pool.queue.size();
  ui->StartRoutine(ui->PlayPlusOneAnimation(Vector3{}, 3, 0));
  Step(10, 0.02);
  ASSERT_EQ(pool.queue.size(), idle - 1);
  // The routine was started on the manager, and 0.2 s of the label's 0.8 s have passed. The
  // label's return therefore cannot depend on the manager being alive, or the pool would shrink by
  // one.
  Destroy(ui);  // mid-fade: the label and its pool stay
  Step(60, 0.02);
  EXPECT_EQ(pool.queue.size(), idle);
}

}  // namespace
}  // namespace bq
