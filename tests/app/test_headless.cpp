// The real program without a window: the bot's whole rotation, its determinism, and the exit codes.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/json.h"

namespace bq {
namespace {

namespace fs = std::filesystem;

std::string ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The analytics lines with their wall-clock "time" taken out.
std::vector<std::string> Untimed(const std::string& log) {
  std::vector<std::string> out;
  std::istringstream in(log);
  for (std::string line; std::getline(in, line);) {
    Json r = Json::parse(line, nullptr, false);
    EXPECT_TRUE(r.is_object()) << line;
    r.erase("time");
    out.push_back(r.dump());
  }
  return out;
}

class Headless : public ::testing::Test {
 protected:
  struct Run {
    int exitCode = -1;
    std::string out, err;
  };
  fs::path root;
  std::string binary;

  void SetUp() override {
    const char* b = std::getenv("BQ_BINARY");
    if (!b || !*b) GTEST_SKIP() << "BQ_BINARY is not set (CTest sets it to the bramblequay program)";
    binary = b;
    char tmpl[] = "/tmp/bq_headless_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    root = tmpl;
  }
  void TearDown() override {
    std::error_code ec;
    if (!root.empty()) fs::remove_all(root, ec);
  }
  // The shell command that runs the program with args, its output kept under root/name; a run
  // that hangs is ended after two minutes (exit code 124).
  std::string Command(const std::string& name, const std::string& args) {
    fs::path dir = root / name;
    return "timeout -k 5 120 '" + binary + "' " + args + " >'" + (dir / "out").string() + "' 2>'" + (dir / "err").string() +
           "'; echo $? >'" + (dir / "rc").string() + "'";
  }
  Run Result(const std::string& name) {
    fs::path dir = root / name;
    return {std::atoi(ReadFile(dir / "rc").c_str()), ReadFile(dir / "out"), ReadFile(dir / "err")};
  }
  // Runs each (name, args) at the same time; root/name is made first.
  std::vector<Run> RunAll(const std::vector<std::pair<std::string, std::string>>& runs) {
    std::string script;
    for (auto& [name, args] : runs) {
      fs::create_directories(root / name);
      script.append("(").append(Command(name, args)).append(") & ");
    }
    script += "wait";
    int rc = std::system(script.c_str());
    EXPECT_TRUE(WIFEXITED(rc));
    std::vector<Run> out;
    for (auto& r : runs) out.push_back(Result(r.first));
    return out;
  }
};

TEST_F(Headless, TheBotFinishesTheRotationTheSameWayTwice) {
  auto data = [&](const char* n) { return (root / n / "data").string(); };
  const std::string args = "--headless --autoplay --levels 13 --seed 7 --data-dir ";
  std::vector<Run> runs = RunAll({{"a", args + "'" + data("a") + "'"}, {"b", args + "'" + data("b") + "'"}});
  int coinsReported = 0;
  for (const Run& r : runs) {
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.err, "") << "normal play writes nothing to standard error";
    std::istringstream lines(r.out);
    int n = 0;
    coinsReported = 0;
    for (std::string line; std::getline(lines, line); ++n) {
      int level = 0, beads = 0, trips = 0, coins = 0, used = 0;
      char name[64] = {};
      double seconds = 0;
      ASSERT_EQ(std::sscanf(line.c_str(), "level %d complete: %63[A-Za-z], %d beads, %d trips, %d coins, %lf s game time%n",
                            &level, name, &beads, &trips, &coins, &seconds, &used),
                6)
          << line;
      EXPECT_EQ(used, static_cast<int>(line.size())) << line;
      EXPECT_EQ(level, n + 1);
      EXPECT_GT(trips, 0) << line;
      EXPECT_EQ(beads, coins) << "every bead's coin is counted: " << line;
      coinsReported += coins;
    }
    EXPECT_EQ(n, 13);
  }
  EXPECT_EQ(runs[0].out, runs[1].out);
  const std::string saveA = ReadFile(fs::path(data("a")) / "bramblequay.dat");
  ASSERT_FALSE(saveA.empty());
  EXPECT_EQ(saveA, ReadFile(fs::path(data("b")) / "bramblequay.dat"));
  EXPECT_EQ(Json::parse(saveA)["level"], 13);
  EXPECT_EQ(Json::parse(saveA)["coins"], coinsReported) << "the lines report the coins that were saved";
  std::vector<std::string> logA = Untimed(ReadFile(fs::path(data("a")) / "analytics.jsonl"));
  EXPECT_EQ(logA, Untimed(ReadFile(fs::path(data("b")) / "analytics.jsonl")));
  int completes = 0;
  for (const std::string& l : logA) completes += l.find("\"complete\"") != std::string::npos;
  EXPECT_EQ(completes, 13);
}

// The values recorded in digests.txt beside this file, by part ("simulation", "interface").
std::string Recorded(const std::string& part) {
  std::istringstream in(ReadFile(fs::path(__FILE__).parent_path() / "digests.txt"));
  for (std::string line; std::getline(in, line);)
    if (line.rfind(part + " ", 0) == 0) return line.substr(part.size() + 1);
  ADD_FAILURE() << "digests.txt records no " << part << " digest";
  return {};
}

// The game plays the rotation exactly the same for every seed, as recorded: the simulation
// (the world but its interface, the counters, the save) and the interface's tree each keep
// their own value, so a new menu object moves only the interface's. Record both again with
// scripts/record-digests "WHY" when the game or its interface changes on purpose.
TEST_F(Headless, TheRotationKeepsItsRecordedDigests) {
  std::vector<std::pair<std::string, std::string>> runs;
  for (int seed = 1; seed <= 5; ++seed) {
    const std::string name = "seed" + std::to_string(seed);
    runs.emplace_back(name, "--headless --autoplay --levels 13 --digest --seed " + std::to_string(seed) +
                                " --data-dir '" + (root / name / "data").string() + "'");
  }
  std::vector<Run> results = RunAll(runs);
  const std::string simulation = "simulation digest " + Recorded("simulation") + "\n";
  const std::string interface = "interface digest " + Recorded("interface") + "\n";
  for (size_t i = 0; i < results.size(); ++i) {
    SCOPED_TRACE(runs[i].first);
    EXPECT_EQ(results[i].exitCode, 0) << results[i].err;
    EXPECT_NE(results[i].out.find(simulation), std::string::npos)
        << "the game plays otherwise than recorded:\n" << results[i].out;
    EXPECT_NE(results[i].out.find(interface), std::string::npos)
        << "the interface's tree is not the one recorded:\n" << results[i].out;
  }
}

TEST_F(Headless, BadInputGivesOneClearLineAndAnExitCode) {
  fs::create_directories(root / "saved");
  const std::string saved = (root / "saved").string();
  std::ofstream(root / "saved" / "bramblequay.dat") << "{\"level\":4,\"coins\":12.0}";
  std::ofstream(root / "file") << "not a folder";
  struct Case {
    const char* name;
    std::string args;
    int exitCode;
    const char* err;  // in standard error; "" for none at all
    const char* out = "";  // in standard output
  };
  const std::string data = " --data-dir '" + (root / "data").string() + "'";
  const std::vector<Case> cases = {
      {"frames", "--headless --frames 30 --data-dir '" + saved + "'", 0, ""},
      {"verbose", "--headless --autoplay --levels 2 --verbose" + data, 0, "recycle exit"},
      {"levels0", "--headless --levels 0", 2, "--levels"},
      {"unknown", "--headless --bogus", 2, "bogus"},
      {"datafile", "--headless --frames 5 --data-dir '" + (root / "file" / "sub").string() + "'", 1,
       "data folder"},
      {"nobody plays", "--headless --levels 2" + data, 2, "--autoplay"},
      {"nothing ends", "--headless" + data, 2, "--autoplay"},
      {"headless screenshot", "--headless --autoplay --frames 5 --screenshot '" + (root / "x.png").string() + "'" + data,
       2, "--screenshot"},
      {"empty data dir", "--headless --frames 5 --data-dir ''", 2, "--data-dir"},
      {"version", "--version", 0, "", "bramblequay "},
      {"help", "--help", 0, "", "Exit codes"},
  };
  std::vector<std::pair<std::string, std::string>> runs;
  for (const Case& c : cases) runs.emplace_back(c.name, c.args);
  std::vector<Run> results = RunAll(runs);
  for (size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    const Run& r = results[i];
    SCOPED_TRACE(c.name);
    EXPECT_EQ(r.exitCode, c.exitCode) << r.err;
    if (*c.err == 0) {
      EXPECT_EQ(r.err, "");
    }
    EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
    EXPECT_NE(r.out.find(c.out), std::string::npos) << r.out;
    if (c.exitCode != 0) {
      EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << "one line: " << r.err;
    }
  }
  EXPECT_FALSE(fs::exists(root / "x.png"));
  // --version credits each source of the picture library with its owner and licences.
  const std::string& version = results[results.size() - 2].out;
  for (const char* says : {"Noto Color Emoji", "Google LLC", "Apache-2.0", "OFL-1.1", "Fluent Emoji", "Microsoft", "MIT",
                           "NOTICE"})
    EXPECT_NE(version.find(says), std::string::npos) << says << " in:\n" << version;
  // --help gives each default and what the exit codes mean.
  const std::string& help = results.back().out;
  for (const char* says : {"540x960", "XDG_DATA_HOME", "modulo", "0 done", "1 the game cannot go on", "2 a bad flag"})
    EXPECT_NE(help.find(says), std::string::npos) << says << " in:\n" << help;
  // A run that completes no level leaves the saved progress alone.
  EXPECT_EQ(ReadFile(root / "saved" / "bramblequay.dat"), "{\"level\":4,\"coins\":12.0}");
}

}  // namespace
}  // namespace bq
