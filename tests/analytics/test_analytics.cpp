// The analytics wrappers: the level events they send, their single instance across scene reloads, and
// FBAnalytics' initialisation paths.
#include <gtest/gtest.h>

#include "analytics/fb_analytics.h"
#include "analytics/ga.h"
#include "analytics/ga_remote_config.h"
#include "support/analytics_sdk_fake.h"
#include "platform/log.h"
#include "support/social_sdk_fake.h"
#include "support/engine_fixture.h"
#include "support/sdk_log.h"

namespace bq {
namespace {

using testing::EngineTest;

// "Main" holds both wrappers, as the real scene does; every load brings new copies.
class AnalyticsTest : public EngineTest {
 protected:
  FakeSocialSdk social;
  FakeAnalyticsSdk analytics;
  void SetUp() override {
    SetSocial(&social);
    SetAnalytics(&analytics);
    engine.RegisterScene("Main", [] {
      GameObject::Create("GA").AddComponent<GA>();
      GameObject::Create("FBAnalytics").AddComponent<FBAnalytics>();
    });
  }
  void TearDown() override {
    SetSocial(nullptr);
    SetAnalytics(nullptr);
  }

  template <class T>
  std::vector<T*> All() const {
    std::vector<T*> out;
    for (const auto& root : engine.roots())
      for (T* c : root->GetComponentsInChildren<T>(true)) out.push_back(c);
    return out;
  }
  // The load happens at the end of a frame; the copies it brings destroy themselves by the next one's.
  void Reload() {
    engine.LoadScene("Main");
    Step(2);
  }
};

TEST_F(AnalyticsTest, LevelEventsAreWrittenToTheAnalyticsLog) {
  testing::TempDataFolder data;
  SetAnalytics(nullptr);  // the default back end, writing the log
  LogCapture quiet;       // the reload's duplicate warnings
  engine.LoadSceneImmediately("Main");
  ASSERT_TRUE(GA::Instance());
  GA::Instance()->OnStageStart(4, "Heart");
  GA::Instance()->OnStageComple(4, "Heart");
  Reload();
  GA::Instance()->OnStageStart(5, "Star");
  GA::Instance()->OnStageFailed(5, "");

  EXPECT_EQ(data.Records(), (std::vector<Json>{
      Json::parse(R"({"sdk":"analytics","event":"initialize"})"),
      Json::parse(R"({"sdk":"analytics","event":"progression","status":"start","progression":"Level-4-Heart"})"),
      Json::parse(R"({"sdk":"analytics","event":"progression","status":"complete","progression":"Level-4-Heart",
                      "score":100})"),
      Json::parse(R"({"sdk":"analytics","event":"progression","status":"start","progression":"Level-5-Star"})"),
      Json::parse(R"({"sdk":"analytics","event":"progression","status":"fail","progression":"Level-5-"})"),
  }));
}

TEST_F(AnalyticsTest, ReloadedCopiesDestroyThemselvesAndInitialiseNothing) {
  {
    Engine earlier;
    Engine::Scope in(earlier);
    earlier.BuildAndWake([] { GameObject::Create("GA").AddComponent<GA>(); });
    ASSERT_TRUE(GA::Instance());
  }
  // The class-level instance outlives that engine and must read as none here.
  EXPECT_FALSE(GA::Instance());
  analytics.calls.clear();
  engine.LoadSceneImmediately("Main");
  GA* kept = GA::Instance().get();
  FBAnalytics* keptFb = FBAnalytics::Instance().get();
  ASSERT_NE(kept, nullptr);
  ASSERT_NE(keptFb, nullptr);
  social.calls.clear();

  LogCapture log;
  Reload();
  Reload();
  EXPECT_EQ(GA::Instance().get(), kept);
  EXPECT_EQ(FBAnalytics::Instance().get(), keptFb);
  EXPECT_EQ(All<GA>(), std::vector<GA*>{kept});
  EXPECT_EQ(All<FBAnalytics>(), std::vector<FBAnalytics*>{keptFb});
  EXPECT_EQ(analytics.CallsOf("initialize").size(), 1u);
  EXPECT_TRUE(social.calls.empty());
  EXPECT_EQ(log.lines().size(), 4u);  // one warning per destroyed copy
  for (const std::string& line : log.lines()) EXPECT_EQ(line.rfind("warning: ", 0), 0u) << line;

  // Once the kept one is gone, the next copy takes over and initialises.
  Ref<GA> keptRef(kept);
  Destroy(&kept->gameObject());
  Step();
  EXPECT_FALSE(keptRef);
  EXPECT_FALSE(GA::Instance());
  Reload();
  EXPECT_TRUE(GA::Instance());
  EXPECT_EQ(analytics.CallsOf("initialize").size(), 2u);
}

TEST_F(AnalyticsTest, FBAnalyticsInitialisationPaths) {
  using Outcome = FakeSocialSdk::InitOutcome;
  struct Case {
    const char* what;
    bool initializedBefore;
    Outcome outcome;
    std::vector<std::string> calls;
    size_t logLines;
  } cases[] = {
      {"already initialised", true, Outcome::Complete, {"activate_app"}, 0},
      {"initialises at once", false, Outcome::Complete, {"init", "activate_app"}, 0},
      {"initialisation fails", false, Outcome::Fail, {"init"}, 1},
  };
  for (const Case& c : cases) {
    Engine fresh;  // no live FBAnalytics from the case before
    Engine::Scope in(fresh);
    FakeSocialSdk sdk;
    sdk.initialized = c.initializedBefore;
    sdk.initOutcome = c.outcome;
    SetSocial(&sdk);
    LogCapture log;
    fresh.BuildAndWake([] { GameObject::Create("FBAnalytics").AddComponent<FBAnalytics>(); });
    EXPECT_EQ(sdk.CallNames(), c.calls) << c.what;
    EXPECT_EQ(log.lines().size(), c.logLines) << c.what;
    if (c.logLines == 1) {
      EXPECT_TRUE(log.Contains("social SDK")) << c.what;
    }
    SetSocial(&social);
  }
}

TEST_F(AnalyticsTest, FBAnalyticsActivatesWhenALateInitialisationCompletes) {
  social.initOutcome = FakeSocialSdk::InitOutcome::Later;
  engine.LoadSceneImmediately("Main");
  EXPECT_EQ(social.CallNames(), std::vector<std::string>{"init"});
  // The wrapper may be gone by the time the SDK answers.
  Destroy(&FBAnalytics::Instance()->gameObject());
  Step();
  social.FinishInit(true);
  EXPECT_EQ(social.CallNames(), (std::vector<std::string>{"init", "activate_app"}));
  ASSERT_TRUE(social.onHideGame);
  social.onHideGame(false);  // ignored, and must not crash
}

TEST_F(AnalyticsTest, AchievedLevelEventAndCustomDimensions) {
  engine.LoadSceneImmediately("Main");
  FBAnalytics::Instance()->LogAchievedLevelEvent("7");
  ASSERT_EQ(social.calls.back().what, "app_event");
  EXPECT_EQ(social.calls.back().name, "fb_mobile_level_achieved");
  EXPECT_FALSE(social.calls.back().valueToSum);
  EXPECT_EQ(social.calls.back().parameters, (std::map<std::string, std::string>{{"fb_level", "7"}}));

  GA::Instance()->SetBrushCustomDimension("round");
  GA::Instance()->SetCameraCustomDimension("top");
  EXPECT_EQ(analytics.CallsOf("custom_dimension_1").at(0).text, "round");
  EXPECT_EQ(analytics.CallsOf("custom_dimension_2").at(0).text, "top");
}

TEST_F(AnalyticsTest, RemoteConfigValuesAndListenerLifetime) {
  analytics.remoteConfigs = {{"speed", "12"}};
  GARemoteConfig* config = nullptr;
  Build([&] { config = &GameObject::Create("config").AddComponent<GARemoteConfig>(); });

  EXPECT_EQ(config->GetValue("speed", "5"), "5");  // not ready yet: the default, without a lookup
  EXPECT_TRUE(analytics.CallsOf("remote_value").empty());
  analytics.remoteConfigsReady = true;
  EXPECT_EQ(config->GetValue("speed", "5"), "12");
  EXPECT_EQ(config->GetValue("gravity", "9.8"), "9.8");

  config->RegisterListeners();
  EXPECT_EQ(analytics.onRemoteConfigsUpdated.listenerCount(), 1);
  analytics.onRemoteConfigsUpdated.Invoke();
  // Registered once more with a back end that is then swapped out: its listener stays behind.
  FakeAnalyticsSdk previous;
  SetAnalytics(&previous);
  config->RegisterListeners();
  SetAnalytics(&analytics);
  config->RegisterListeners();
  EXPECT_EQ(analytics.onRemoteConfigsUpdated.listenerCount(), 2);
  Destroy(&config->gameObject());
  Step();
  EXPECT_EQ(analytics.onRemoteConfigsUpdated.listenerCount(), 0);
  previous.onRemoteConfigsUpdated.Invoke();  // must not reach the destroyed behaviour
}

}  // namespace
}  // namespace bq
