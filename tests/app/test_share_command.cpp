// `bramblequay share` and `open`: a picture's link printed, opened into the
// data folder as an import is (its name kept, -2 on a clash, the same picture
// kept once), and a bad link refused in one line with nothing written.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "app/share_command.h"
#include "content/imported_levels.h"
#include "support/main_scene_fixture.h"
#include "support/read_all.h"

namespace bq {
namespace {

namespace fs = std::filesystem;

// What the command wrote, and the file closed.
std::string Taken(std::FILE* f) {
  std::string s = testing::ReadAll(f);
  std::fclose(f);
  return s;
}

class ShareCommandTest : public testing::MainSceneTest {
 protected:
  struct Result {
    int exitCode = -1;
    std::string out, err, name;
  };
  static Result Share(const std::string& name) {
    Result r;
    std::FILE *out = std::tmpfile(), *err = std::tmpfile();
    r.exitCode = RunShare(name, "https://example.org/bq/", out, err);
    r.out = Taken(out), r.err = Taken(err);
    if (!r.out.empty()) r.out.pop_back();  // the line's end
    return r;
  }
  static Result Open(const std::string& link) {
    Result r;
    std::FILE *out = std::tmpfile(), *err = std::tmpfile();
    r.exitCode = RunOpen(link, r.name, out, err);
    r.out = Taken(out), r.err = Taken(err);
    return r;
  }
};

TEST_F(ShareCommandTest, ALinkOpensAsTheSamePictureAndIsKeptOnce) {
  const Result heart = Share("Heart"), bear = Share("Library/animals/Bear");
  ASSERT_EQ(heart.exitCode, 0) << heart.err;
  ASSERT_EQ(bear.exitCode, 0) << bear.err;
  EXPECT_EQ(heart.out.rfind("https://example.org/bq/#p=", 0), 0u);

  const Result opened = Open(bear.out);
  ASSERT_EQ(opened.exitCode, 0) << opened.err;
  EXPECT_EQ(opened.name, "Bear");
  EXPECT_EQ(ImportedLevelNames(), std::vector<std::string>{"Bear"});
  // What was kept shares as the very link it came from.
  EXPECT_EQ(Share("Bear").out, bear.out);
  // Opened again: the same picture, not a copy.
  const Result again = Open(bear.out);
  EXPECT_EQ(again.name, "Bear");
  EXPECT_NE(again.out.find("already kept as Bear"), std::string::npos);
  // Another picture of that name goes beside it.
  std::string why;
  ASSERT_TRUE(SaveLevelText("name Bear\ngroup 1 1 2 3 x\ngroup 2 200 2 3 y\ngrid\n12\n", "Bear", why)) << why;
  EXPECT_EQ(Open(bear.out).name, "Bear-2");
}

TEST_F(ShareCommandTest, ABadLinkOrNameGetsOneLineAndWritesNothing) {
  const std::string good = Share("Heart").out;
  for (const std::string& link : {good.substr(0, good.size() - 7), good + "A", std::string("https://example.org/#x=1"),
                                  std::string("https://example.org/"), std::string("")}) {
    SCOPED_TRACE(link);
    const Result r = Open(link);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err.rfind("bramblequay open: ", 0), 0u) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1);
  }
  EXPECT_TRUE(ImportedLevelNames().empty());
  for (const char* name : {"Nope", "../Levels/Heart", "Library/../../etc"}) {
    const Result r = Share(name);
    EXPECT_EQ(r.exitCode, 1) << name;
    EXPECT_NE(r.err.find("no picture named"), std::string::npos) << r.err;
  }
}

}  // namespace
}  // namespace bq
