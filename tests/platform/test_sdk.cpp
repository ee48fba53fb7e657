// The SDK back ends: the analytics.jsonl records they write, what happens when writing fails, and the
// process-wide accessors.
#include <gtest/gtest.h>

#include <cctype>

#include "platform/engine.h"
#include "platform/analytics_sdk.h"
#include "platform/log.h"
#include "platform/social_sdk.h"
#include "support/sdk_log.h"

namespace bq {
namespace {

using testing::TempDataFolder;

// True when line ends with "time":"YYYY-MM-DDThh:mm:ss.mmmZ"}.
bool EndsWithUtcStamp(const std::string& line) {
  // A 'd' in the pattern stands for one digit and every other character for itself. This works
  // because the fixed text around the digits has no letter d of its own.
  const std::string pattern = R"("time":"dddd-dd-ddTdd:dd:dd.dddZ"})";
  // A line shorter than the pattern must leave here: the unsigned subtraction below would wrap to
  // a huge offset and substr would throw.
  if (line.size() < pattern.size()) return false;
  const std::string tail = line.substr(line.size() - pattern.size());
  // The cast is needed because isdigit is undefined for negative values, which a plain char can
  // hold for bytes above 0x7F.
  for (size_t i = 0; i < pattern.size(); ++i)
    if (pattern[i] == 'd' ? !std::isdigit(static_cast<unsigned char>(tail[i])) : tail[i] != pattern[i]) return false;
  return true;
}

TEST(JsonLinesSdk, WritesOneCompactRecordPerCallInCallOrder) {
  Engine engine;  // the stream, the folder and the back ends are an engine\'s
  TempDataFolder data;
  JsonLinesAnalytics analytics;
  JsonLinesSocial social;
  analytics.Initialize();
  analytics.AddProgressionEvent(ProgressionStatus::Start, "Level-4-Heart", std::nullopt);
  analytics.AddProgressionEvent(ProgressionStatus::Complete, "Level-4-Heart", 100);
  analytics.AddProgressionEvent(ProgressionStatus::Fail, "Level-0-", std::nullopt);
  analytics.SetCustomDimension01("brush");
  analytics.SetCustomDimension02("camera");
  social.ActivateApp();
  social.LogAppEvent("fb_mobile_level_achieved", std::nullopt, {{"fb_level", "3"}});
  social.LogAppEvent("spend", 2.5f, {});

  const std::vector<std::string> lines = data.Lines();
  ASSERT_EQ(lines.size(), 9u);
  // rfind with position 0 can match only at the start, so this is a prefix test. It pins the raw
  // text, key order and missing spaces included, and stops at the time value, which changes from
  // run to run.
  EXPECT_EQ(lines[2].rfind(R"({"sdk":"analytics","event":"progression","status":"complete",)"
                           R"("progression":"Level-4-Heart","score":100,"time":")", 0), 0u) << lines[2];
  for (const std::string& line : lines) EXPECT_TRUE(EndsWithUtcStamp(line)) << line;

  const std::vector<Json> r = data.Records();
  // The expected objects carry no "time", so these comparisons hold only because Records() gives
  // the records back without the stamp; the stamp itself is checked on the raw lines above.
  EXPECT_EQ(r[0], Json::parse(R"({"sdk":"analytics","event":"initialize"})"));
  // A score of nullopt leaves the key out altogether, where the completed level above wrote
  // "score":100.
  EXPECT_EQ(r[1], Json::parse(R"({"sdk":"analytics","event":"progression","status":"start",
                                  "progression":"Level-4-Heart"})"));
  EXPECT_EQ(r[3], Json::parse(R"({"sdk":"analytics","event":"progression","status":"fail",
                                  "progression":"Level-0-"})"));
  EXPECT_EQ(r[4], Json::parse(R"({"sdk":"analytics","event":"custom_dimension_1","value":"brush"})"));
  EXPECT_EQ(r[5], Json::parse(R"({"sdk":"analytics","event":"custom_dimension_2","value":"camera"})"));
  EXPECT_EQ(r[6], Json::parse(R"({"sdk":"social","event":"activate_app"})"));
  EXPECT_EQ(r[7], Json::parse(R"({"sdk":"social","event":"app_event","name":"fb_mobile_level_achieved",
                                  "parameters":{"fb_level":"3"}})"));
  // The optional value appears as value_to_sum only when given, while an empty parameter list is
  // still written as {}. 2.5 is exact in binary, so the float compares equal to the parsed number.
  EXPECT_EQ(r[8], Json::parse(R"({"sdk":"social","event":"app_event","name":"spend","value_to_sum":2.5,
                                  "parameters":{}})"));
}

TEST(JsonLinesSdk, TextThatIsNotUtf8IsWrittenNotThrown) {
  Engine engine;  // the stream, the folder and the back ends are an engine\'s
  TempDataFolder data;
  JsonLinesAnalytics analytics;
  EXPECT_NO_THROW(analytics.AddProgressionEvent(ProgressionStatus::Start, "Level-1-\xff\xfe", std::nullopt));
  const std::vector<Json> r = data.Records();
  ASSERT_EQ(r.size(), 1u);
  // Neither 0xFF nor 0xFE can occur in UTF-8. Each bad byte becomes its own U+FFFD (EF BF BD), so
  // two bytes in give two replacement characters out, and the valid text before them is kept.
  EXPECT_EQ(r[0]["progression"], "Level-1-\xEF\xBF\xBD\xEF\xBF\xBD");
}

TEST(JsonLinesSdk, AnUnwritableFolderWarnsOnceForBothBackEndsAndDropsTheEvents) {
  Engine engine;  // the stream, the folder and the back ends are an engine\'s
  TempDataFolder data;
  ASSERT_TRUE(Files::EnsureDirectory(data.dir));
  // A plain file in the folder's place makes every write below it fail, even for a root user, whom
  // permission bits would not stop.
  ASSERT_TRUE(Files::WriteTextAtomic(data.dir + "/blocker", "a file where the folder should be"));
  Files::SetPersistentDataPath(data.dir + "/blocker");
  LogCapture log;
  JsonLinesAnalytics analytics;
  JsonLinesSocial social;
  EXPECT_NO_THROW({
    analytics.Initialize();
    analytics.AddProgressionEvent(ProgressionStatus::Start, "Level-0-A", std::nullopt);
    social.ActivateApp();
    social.ActivateApp();
  });
  ASSERT_EQ(log.lines().size(), 1u) << "the two back ends write one log: its trouble is told once";
  for (const std::string& line : log.lines()) {
    EXPECT_EQ(line.rfind("warning: ", 0), 0u) << line;
    EXPECT_NE(line.find(data.dir + "/blocker"), std::string::npos) << line;
  }
  // The folder coming back is picked up at once.
  Files::SetPersistentDataPath(data.dir);
  analytics.SetCustomDimension01("x");
  // One record means the four events sent while the folder was blocked were dropped, not held back
  // and written later. The log still has its single warning, so recovering adds no line.
  EXPECT_EQ(data.Records().size(), 1u);
  EXPECT_EQ(log.lines().size(), 1u);
}

TEST(JsonLinesSdk, DefaultBackEndsHaveNoRemoteConfigAndInitSocialAtOnce) {
  Engine engine;  // the stream, the folder and the back ends are an engine\'s
  TempDataFolder data;
  JsonLinesAnalytics analytics;
  EXPECT_FALSE(analytics.IsRemoteConfigsReady());
  // With no remote config the caller's own default comes back unchanged.
  EXPECT_EQ(analytics.GetRemoteConfigsValueAsString("speed", "7"), "7");

  JsonLinesSocial social;
  EXPECT_FALSE(social.IsInitialized());
  bool initializedInCallback = false;
  // The callback reads the flag itself, so this checks two things: IsInitialized() is already true
  // when the callback runs, and the callback has run by the time Init returns. The second callback
  // may be null.
  social.Init([&] { initializedInCallback = social.IsInitialized(); }, nullptr);
  EXPECT_TRUE(initializedInCallback);
  EXPECT_EQ(data.Records().back(), Json::parse(R"({"sdk":"social","event":"init"})"));
}

TEST(SdkAccessors, InstalledBackEndsAreUsedAndNullRestoresTheDefaults) {
  Engine engine;  // the stream, the folder and the back ends are an engine\'s
  JsonLinesAnalytics analytics;
  JsonLinesSocial social;
  // The references are taken before anything is installed, so the address checks at the end can
  // show that the same default objects return, not fresh ones of the same type.
  AnalyticsSdk& defaultAnalytics = Analytics();
  SocialSdk& defaultSocial = Social();
  EXPECT_NE(dynamic_cast<JsonLinesAnalytics*>(&defaultAnalytics), nullptr);
  EXPECT_NE(dynamic_cast<JsonLinesSocial*>(&defaultSocial), nullptr);
  SetAnalytics(&analytics);
  SetSocial(&social);
  EXPECT_EQ(&Analytics(), &analytics);
  EXPECT_EQ(&Social(), &social);
  // The installed back ends are locals of this test and the accessors return their very addresses,
  // so they are taken out again before they go out of scope.
  SetAnalytics(nullptr);
  SetSocial(nullptr);
  EXPECT_EQ(&Analytics(), &defaultAnalytics);
  EXPECT_EQ(&Social(), &defaultSocial);
}

}  // namespace
}  // namespace bq
