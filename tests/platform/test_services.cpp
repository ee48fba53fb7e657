/*
 * Checks the small services the rest of the platform builds on: number and text formatting, files,
 * random numbers, curves, easing, log capture and JSON. The formatting, curve and ease tests are
 * pure input and output, mostly tables of values. The others touch state shared by the whole
 * process, such as environment variables, an injected file fault, the random stream or the list of
 * undeclared errors, so they set it up first or put it back afterwards. File tests work in a
 * temporary folder made for each test.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "platform/engine.h"
#include "platform/curve.h"
#include "platform/ease.h"
#include "platform/files.h"
#include "platform/json.h"
#include "platform/log.h"
#include "platform/number_text.h"
#include "platform/random.h"
#include "support/file_faults.h"

namespace bq {
namespace {

namespace fs = std::filesystem;

// ---- number_text ----

TEST(FormatNumber, RoundsHalfAwayFromZeroAndPads) {
  // The count of zeros in a format is the least number of integer digits. A longer number is never
  // cut, and the minus sign is not counted, so -7 as 0000 gives -0007.
  struct Case {
    double value;
    const char* format;
    const char* expected;
  };
  // Halves go away from zero, so -2.5 gives -03 where rounding to even would give -02. A value a
  // hair under a half counts as the half, but 2.4999999 is far enough below to round down.
  const Case cases[] = {
      {7, "0000", "0007"},
      {12345, "0000", "12345"},
      {0, "0000", "0000"},
      {-7, "0000", "-0007"},
      {4.1666, "00", "04"},
      {30.833, "00", "31"},
      {12.5, "00", "13"},
      {100, "00", "100"},
      {0.5, "00", "01"},
      {-0.5, "00", "-01"},
      {-2.5, "00", "-03"},
      {2.5, "0", "3"},
      {9.5, "0", "10"},
      {99.5, "00", "100"},
      {0.49, "00", "00"},
      {-0.4, "00", "00"},  // rounds to 0, so no sign
      {-0.0, "0", "0"},
      {2.4999999999999996, "0", "3"},  // float noise under 2.5
      {2.4999999, "0", "2"},
      {1e20, "0", "100000000000000000000"},
      {float(30.833f), "00", "31"},
      {NAN, "00", "NaN"},
      {-INFINITY, "00", "-Infinity"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(FormatNumber(c.value, c.format), c.expected) << c.value << " as " << c.format;
}

TEST(FormatText, ReplacesPlaceholders) {
  // A placeholder with no matching argument, or a lone brace, stays in the text as it is. A
  // repeated placeholder is filled each time.
  EXPECT_EQ(FormatText("LEVEL {0}", "3"), "LEVEL 3");
  EXPECT_EQ(FormatText("{0}%", "50"), "50%");
  EXPECT_EQ(FormatText("{0} and {0}", "x"), "x and x");
  EXPECT_EQ(FormatText("no slots {1} {", "x"), "no slots {1} {");
  EXPECT_EQ(FormatText("Level-{0}-{1}", "2", "5"), "Level-2-5");
  // Arguments go in as they are, even when they look like placeholders.
  EXPECT_EQ(FormatText("{0}-{1}", "{1}", "b"), "{1}-b");
}

// ---- files ----

class FilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the chosen name over the X characters, so this has to be a writable array and
    // not a pointer to a literal.
    char tmpl[] = "/tmp/bq_files_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir = tmpl;
  }
  void TearDown() override {
    // The fault is shared by the process. Clearing it here keeps a test that stopped before using
    // it up from breaking a file write in the next one.
    Files::testing::InjectFault(Files::testing::Fault::None);
    fs::remove_all(dir);
  }
  std::vector<std::string> Entries() const {
    std::vector<std::string> names;
    // The order of a directory listing is unspecified. Callers expect a single name, so it is not
    // sorted; a test with more files would have to sort.
    for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
    return names;
  }
  std::string Read(const std::string& path) const {
    std::string text;
    EXPECT_TRUE(Files::ReadText(path, text)) << path;
    return text;
  }
  std::string dir;
};

TEST_F(FilesTest, WriteReadAppendMoveDelete) {
  const std::string save = dir + "/save.json";
  ASSERT_TRUE(Files::WriteTextAtomic(save, "first"));
  // The explicit length is needed because a C string would end at the zero byte. The four bytes
  // must come back unchanged and replace the first text completely.
  ASSERT_TRUE(Files::WriteTextAtomic(save, std::string("a\0b\n", 4)));
  EXPECT_EQ(Read(save), std::string("a\0b\n", 4));
  // A temporary file left by either write would show up as a second entry.
  EXPECT_EQ(Entries(), std::vector<std::string>{"save.json"});

  const std::string events = dir + "/events.jsonl";
  // The first append creates the file, and AppendLine adds the newline itself.
  ASSERT_TRUE(Files::AppendLine(events, R"({"e":1})"));
  ASSERT_TRUE(Files::AppendLine(events, R"({"e":2})"));
  EXPECT_EQ(Read(events), "{\"e\":1}\n{\"e\":2}\n");

  const std::string moved = dir + "/old.json";
  ASSERT_TRUE(Files::Move(save, moved));
  EXPECT_FALSE(Files::Exists(save));
  EXPECT_EQ(Read(moved), std::string("a\0b\n", 4));

  ASSERT_TRUE(Files::Delete(moved));
  EXPECT_FALSE(Files::Exists(moved));
  EXPECT_TRUE(Files::Delete(moved)) << "deleting nothing succeeds";
}

TEST_F(FilesTest, FailedAtomicWriteKeepsOldFileAndLeavesNoTemp) {
  using Files::testing::Fault;
  const std::string save = dir + "/save.json";
  // Old and new texts differ in both letter and length, so a truncated or partly overwritten file
  // could not pass for the old one.
  const std::string old(100000, 'o');
  ASSERT_TRUE(Files::WriteTextAtomic(save, old));

  for (Fault fault : {Fault::FailWrite, Fault::FailBeforeRename}) {
    // A fault is used up by one write, so it is set again for each round. One strikes during the
    // write, the other once the data is written but not yet renamed into place.
    Files::testing::InjectFault(fault);
    const FileResult r = Files::WriteTextAtomic(save, std::string(200000, 'n'));
    EXPECT_FALSE(r);
    EXPECT_NE(r.error.find(save), std::string::npos) << r.error;
    EXPECT_EQ(Read(save), old);
    EXPECT_EQ(Entries(), std::vector<std::string>{"save.json"});
  }
  // The fault applied once only.
  EXPECT_TRUE(Files::WriteTextAtomic(save, "new"));
  EXPECT_EQ(Read(save), "new");
}

TEST_F(FilesTest, ErrorsNamePathAndReason) {
  const std::string missing = dir + "/no/such/folder/save.json";
  const FileResult w = Files::WriteTextAtomic(missing, "x");
  EXPECT_FALSE(w);
  EXPECT_NE(w.error.find(missing), std::string::npos) << w.error;
  // The reason is compared with the system's own wording for a missing path, so the check does not
  // depend on a fixed English text.
  EXPECT_NE(w.error.find(std::strerror(ENOENT)), std::string::npos) << w.error;

  // Starts non-empty to show that a failed read clears the output instead of leaving the earlier
  // text for the caller to mistake for file contents.
  std::string text = "stale";
  const FileResult r = Files::ReadText(missing, text);
  EXPECT_FALSE(r);
  EXPECT_NE(r.error.find(missing), std::string::npos) << r.error;
  EXPECT_EQ(text, "");

  const FileResult a = Files::AppendLine(missing, "x");
  EXPECT_FALSE(a);
  EXPECT_NE(a.error.find(missing), std::string::npos) << a.error;
}

TEST_F(FilesTest, EnsureDirectoryCreatesParentsAndRejectsFiles) {
  const std::string nested = dir + "/a/b/c";
  ASSERT_TRUE(Files::EnsureDirectory(nested));
  EXPECT_TRUE(fs::is_directory(nested));
  // Callers may therefore ask for the folder before every write without checking for it first.
  EXPECT_TRUE(Files::EnsureDirectory(nested)) << "an existing folder is fine";

  const std::string file = dir + "/plain";
  ASSERT_TRUE(Files::WriteTextAtomic(file, "x"));
  const FileResult r = Files::EnsureDirectory(file);
  EXPECT_FALSE(r);
  EXPECT_NE(r.error.find(file), std::string::npos) << r.error;
}

TEST(PersistentDataPath, FollowsEnvironmentAndOverride) {
  Engine engine;  // the stream, the folder and the back ends are an engine\'s
  const char* savedXdg = std::getenv("XDG_DATA_HOME");
  // Copied at once, because setenv may invalidate the pointer getenv returned. The pointer is used
  // later only to tell an unset variable from a set one.
  const std::string xdg = savedXdg ? savedXdg : "";

  setenv("XDG_DATA_HOME", "/data/home", 1);
  Files::SetPersistentDataPath("");
  EXPECT_EQ(Files::persistentDataPath(), "/data/home/bramblequay");

  // A relative value is ignored, and the path falls back to .local/share under the home folder.
  setenv("XDG_DATA_HOME", "relative/ignored", 1);
  Files::SetPersistentDataPath("");
  const char* home = std::getenv("HOME");
  ASSERT_NE(home, nullptr);
  EXPECT_EQ(Files::persistentDataPath(), std::string(home) + "/.local/share/bramblequay");

  Files::SetPersistentDataPath("/tmp/elsewhere");
  EXPECT_EQ(Files::persistentDataPath(), "/tmp/elsewhere");

  // The environment belongs to the whole process, so later tests must find it as it was, including
  // not set at all.
  if (savedXdg) setenv("XDG_DATA_HOME", xdg.c_str(), 1);
  else unsetenv("XDG_DATA_HOME");
  Files::SetPersistentDataPath("");
}

// ---- random ----

TEST(Random, SameSeedSameSequence) {
  Engine engine;  // the stream, the folder and the back ends are an engine\'s
  auto draw = [](uint64_t seed) {
    Random::InitState(seed);
    std::vector<float> v;
    // Even steps draw an integer and odd steps a float, so the two kinds of draw must stay
    // repeatable when mixed on one stream.
    for (int i = 0; i < 50; ++i) v.push_back(i % 2 ? Random::value() : float(Random::Range(0, 1000)));
    return v;
  };
  EXPECT_EQ(draw(7), draw(7));
  EXPECT_NE(draw(7), draw(8));
}

TEST(Random, PinnedSequence) {
  Engine engine;  // the stream, the folder and the back ends are an engine\'s
  // Saved replays depend on these; a change here breaks them on every machine.
  Random::InitState(42);
  std::vector<int> got;
  for (int i = 0; i < 6; ++i) got.push_back(Random::Range(0, 100));
  EXPECT_EQ(got, (std::vector<int>{41, 96, 0, 53, 65, 59}));
}

TEST(Random, RangesStayInBounds) {
  Engine engine;  // the stream, the folder and the back ends are an engine\'s
  Random::InitState(1);
  // With 20000 draws over five values each one is bound to turn up, and the fixed seed makes the
  // outcome the same on every run.
  std::set<int> seen;
  for (int i = 0; i < 20000; ++i) {
    const float v = Random::value();
    ASSERT_GE(v, 0.0f);
    ASSERT_LE(v, 1.0f);
    // The integer range leaves out its upper bound, so -2 to 3 yields five values. The float range
    // and value() may return theirs.
    const int r = Random::Range(-2, 3);
    ASSERT_GE(r, -2);
    ASSERT_LT(r, 3);
    seen.insert(r);
    const float f = Random::Range(-1.5f, 2.5f);
    ASSERT_GE(f, -1.5f);
    ASSERT_LE(f, 2.5f);
    // This span is 2^32 - 1, too large for an int, so computing it in int would overflow.
    const int wide = Random::Range(INT_MIN, INT_MAX);
    ASSERT_LT(wide, INT_MAX);
  }
  EXPECT_EQ(seen, (std::set<int>{-2, -1, 0, 1, 2}));
  // An empty or reversed integer range returns its first argument.
  EXPECT_EQ(Random::Range(5, 5), 5);
  EXPECT_EQ(Random::Range(5, 3), 5);
  EXPECT_EQ(Random::Range(2.0f, 2.0f), 2.0f);
}

// ---- curve ----

TEST(AnimationCurve, EmptyAndSingleKey) {
  EXPECT_EQ(AnimationCurve().Evaluate(3), 0.0f);
  // A key lists time, value, in tangent and out tangent. With one key there is no segment, so the
  // steep tangents have no effect.
  const AnimationCurve one({{1, 4, 9, 9}});
  for (float t : {-10.0f, 1.0f, 10.0f}) EXPECT_EQ(one.Evaluate(t), 4.0f);
}

TEST(AnimationCurve, HoldsEndsAndPassesThroughKeys) {
  // Given out of order; steep tangents so a segment would overshoot if ends weren't held.
  const AnimationCurve c({{2, 5, -8, 3}, {0, 1, 6, 6}, {3, -1, 4, 0}});
  // The constructor sorts by time, so keys may be given in any order.
  ASSERT_EQ(c.keys.front().time, 0.0f);
  EXPECT_EQ(c.Evaluate(-5), 1.0f);
  EXPECT_EQ(c.Evaluate(0), 1.0f);
  // The middle key goes through the segment formula and gets a rounding tolerance; the outer keys
  // are compared exactly.
  EXPECT_FLOAT_EQ(c.Evaluate(2), 5.0f);
  EXPECT_EQ(c.Evaluate(3), -1.0f);
  EXPECT_EQ(c.Evaluate(99), -1.0f);
  // NaN fails every comparison, so it needs a defined result: the first key's value.
  EXPECT_EQ(c.Evaluate(NAN), 1.0f);
}

TEST(AnimationCurve, TangentsAreSlopesPerUnitTime) {
  // A Hermite segment with slope-1 tangents over a 2-second key gap is the line v = t.
  const AnimationCurve c({{0, 0, 1, 1}, {2, 2, 1, 1}});
  // Slopes must be scaled by the key gap. At t = 0.5, a quarter of the way, the values give 0.3125
  // and the scaled slopes 0.1875, together 0.5; unscaled slopes would give 0.40625.
  for (float t : {0.25f, 0.5f, 1.0f, 1.5f}) EXPECT_NEAR(c.Evaluate(t), t, 1e-6f) << t;

  // Only the left key's out and the right key's in tangent shape the segment.
  const AnimationCurve flat({{0, 0, 50, 0}, {2, 2, 0, 50}});
  EXPECT_NEAR(flat.Evaluate(1), 1.0f, 1e-6f);
  // With zero slope at the start, a tenth of the way gives 2 * 0.028 = 0.056, well under the
  // straight line. Using the 50 by mistake would shoot far above it.
  EXPECT_LT(flat.Evaluate(0.2f), 0.2f) << "starts flat";
}

TEST(AnimationCurve, LinearAndEaseInOut) {
  const AnimationCurve line = AnimationCurve::Linear(1, 10, 3, 20);
  // The slope is (20 - 10) / (3 - 1) = 5 per unit, so one unit past the first key gives 15.
  EXPECT_NEAR(line.Evaluate(2), 15.0f, 1e-5f);
  EXPECT_NEAR(line.Evaluate(1.5f), 12.5f, 1e-5f);

  const AnimationCurve ease = AnimationCurve::EaseInOut(0, 0, 1, 1);
  EXPECT_NEAR(ease.Evaluate(0.5f), 0.5f, 1e-6f);
  EXPECT_NEAR(ease.Evaluate(0.1f), 0.028f, 1e-6f);  // smoothstep: 3t^2 - 2t^3

  // Zero length: a step, with no division by the empty span.
  const AnimationCurve step = AnimationCurve::Linear(1, 3, 1, 7);
  EXPECT_EQ(step.Evaluate(0.5f), 3.0f);
  EXPECT_EQ(step.Evaluate(1.5f), 7.0f);
}

// ---- ease ----

std::vector<Ease> AllEases() {
  std::vector<Ease> all;
  // Relies on the enumerators being consecutive with Flash last. An ease added after Flash is not
  // covered until this bound moves.
  for (int e = int(Ease::Unset); e <= int(Ease::Flash); ++e) all.push_back(Ease(e));
  return all;
}

TEST(Ease, ExactEndsAndClampedInput) {
  for (Ease e : AllEases()) {
    // Compared with no tolerance, so a tween lands exactly on its start and end values. Time
    // outside 0 to 1 is clamped.
    EXPECT_EQ(Evaluate(e, 0), 0.0f) << EaseName(e);
    EXPECT_EQ(Evaluate(e, 1), 1.0f) << EaseName(e);
    EXPECT_EQ(Evaluate(e, -0.5f), 0.0f) << EaseName(e);
    EXPECT_EQ(Evaluate(e, 3), 1.0f) << EaseName(e);
  }
}

TEST(Ease, ContinuousAndNearTheirEnds) {
  // A wrong constant in a piecewise formula shows as a jump, or as a leap right by an end.
  for (Ease e : AllEases()) {
    if (e == Ease::Flash) continue;
    // Every ease is 0 at time 0, so the first step also catches a leap at the start. The limit of
    // 0.05 per thousandth allows slopes up to 50.
    float prev = 0;
    for (int i = 1; i <= 1000; ++i) {
      const float v = Evaluate(e, float(i) / 1000.0f);
      ASSERT_LT(std::fabs(v - prev), 0.05f) << EaseName(e) << " at " << float(i) / 1000.0f;
      prev = v;
    }
  }
}

TEST(Ease, KnownValues) {
  struct Case {
    Ease ease;
    float t, expected;
  };
  // Out eases mirror In eases: Out(t) = 1 - In(1 - t), so OutBounce 0.765625 pairs with InBounce
  // 0.234375. Unset gives the same value as OutQuad, 1 - 0.5 * 0.5 = 0.75.
  const Case cases[] = {
      {Ease::Linear, 0.3f, 0.3f},       {Ease::OutQuad, 0.5f, 0.75f},
      {Ease::Unset, 0.5f, 0.75f},       {Ease::InQuad, 0.5f, 0.25f},
      {Ease::InOutQuad, 0.25f, 0.125f}, {Ease::InCubic, 0.5f, 0.125f},
      {Ease::OutCubic, 0.5f, 0.875f},   {Ease::InOutCubic, 0.75f, 0.9375f},
      {Ease::InQuart, 0.5f, 0.0625f},   {Ease::OutQuint, 0.5f, 0.96875f},
      {Ease::InOutQuint, 0.25f, 0.015625f},
      {Ease::InSine, 0.5f, 1 - std::sqrt(0.5f)},
      {Ease::OutSine, 0.5f, std::sqrt(0.5f)},
      {Ease::InExpo, 0.5f, 1.0f / 32},  {Ease::OutExpo, 0.5f, 1 - 1.0f / 32},
      {Ease::InCirc, 0.6f, 0.2f},       {Ease::OutCirc, 0.4f, 0.8f},
      {Ease::InBack, 0.5f, -0.0876975f},  // dips below 0 before leaving
      {Ease::OutBack, 0.5f, 1.0876975f},
      {Ease::OutBounce, 0.5f, 0.765625f},
      {Ease::InBounce, 0.5f, 0.234375f},
      {Ease::OutElastic, 0.1f, 1.25f},  // 2^-1 * sin(pi/2) + 1: the first overshoot peak
      {Ease::InElastic, 0.9f, -0.25f},
      // Every InOut ease passes its midpoint at one half.
      {Ease::InOutSine, 0.5f, 0.5f},    {Ease::InOutExpo, 0.5f, 0.5f},
      {Ease::InOutCirc, 0.5f, 0.5f},    {Ease::InOutBack, 0.5f, 0.5f},
      {Ease::InOutElastic, 0.5f, 0.5f}, {Ease::InOutBounce, 0.5f, 0.5f},
      {Ease::InOutQuart, 0.5f, 0.5f},
  };
  for (const Case& c : cases)
    EXPECT_NEAR(Evaluate(c.ease, c.t), c.expected, 1e-5f) << EaseName(c.ease) << " at " << c.t;
}

TEST(Ease, FlashBlinksOverThirds) {
  const float ts[] = {1.0f / 6, 1.0f / 3, 0.5f, 2.0f / 3, 5.0f / 6, 0.999f};
  // The value climbs to 1 in the first third, falls to 0 in the second and climbs again in the
  // last, at slope 3 throughout. At 0.999 that is 3 * 0.999 - 2 = 0.997.
  const float expected[] = {0.5f, 1, 0.5f, 0, 0.5f, 0.997f};
  for (int i = 0; i < 6; ++i) EXPECT_NEAR(Evaluate(Ease::Flash, ts[i]), expected[i], 1e-5f) << ts[i];
}

TEST(Ease, NamesAreDistinct) {
  std::set<std::string> names;
  for (Ease e : AllEases()) names.insert(EaseName(e));
  // Two eases sharing a name, such as a common fallback text, would make the set smaller than the
  // list.
  EXPECT_EQ(names.size(), AllEases().size());
  EXPECT_STREQ(EaseName(Ease::OutQuad), "OutQuad");
}

// ---- log ----

// What the tests' main fails a test on: an error line no live capture declared,
// and a declared error that never came.
TEST(LogCapture, KeepsErrorsNoCaptureDeclaredAndDeclaredOnesThatNeverCame) {
  // Empties the list so that the comparison below sees only what this test adds.
  Log::TakeUndeclared();
  {
    LogCapture outer;
    outer.ExpectError("disk full");
    LogCapture inner(false);
    inner.ExpectError("never comes");
    Log::Error("save failed: disk full");  // declared by the capture outside
    Log::Error("something else broke");
    Log::Warning("only a warning");
  }
  // Read after both captures have ended, because only then is it known that a declared error never
  // came. Taking the entries also keeps these deliberate ones from failing the test.
  EXPECT_EQ(Log::TakeUndeclared(), (std::vector<std::string>{"error: something else broke",
                                                             "an error declared expected was never logged: \"never comes\""}));
}

TEST(LogCapture, CapturesNestsAndRestores) {
  {
    LogCapture outer;
    Log::Info("one");
    {
      LogCapture inner;
      inner.ExpectError("three");
      Log::Warning("two");
      Log::Error("three");
      // Only the innermost capture records a line, so the outer one never lists these two.
      EXPECT_EQ(inner.lines(), (std::vector<std::string>{"warning: two", "error: three"}));
      EXPECT_TRUE(inner.Contains("thr"));
      EXPECT_FALSE(inner.Contains("one"));
    }
    Log::Info("four");
    Log::Debug("five");  // recorded whether or not verbose is on
    EXPECT_EQ(outer.lines(), (std::vector<std::string>{"one", "four", "five"}));
  }
  ::testing::internal::CaptureStderr();
  Log::Warning("printed");
  Log::Debug("quiet");
  Log::SetVerbose(true);
  Log::Debug("verbose");
  // Verbose is a global switch and must go back off for later tests. With no capture live, debug
  // lines reach stderr only while it is on.
  Log::SetVerbose(false);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "warning: printed\nverbose\n");
}

// ---- json ----

TEST(Json, KeepsKeyOrder) {
  // The keys are deliberately out of alphabetical order, since an object that sorted them would
  // write alpha first.
  const Json j = Json::parse(R"({"zeta":1,"alpha":2})");
  EXPECT_EQ(j.dump(), R"({"zeta":1,"alpha":2})");
}

}  // namespace
}  // namespace bq
