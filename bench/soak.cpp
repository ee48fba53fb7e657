// The long soak: 50 levels in one process, checked after each; prints the
// failures and resident memory after level 10 and level 50.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

#include "app/headless/soak.h"
#include "platform/log.h"

// Plays the requested number of levels headless in a scratch data folder, then turns what the
// front end gathered into figures on stdout, failures on stderr and an exit status.
int main(int argc, char** argv) {
  int levels = argc > 1 ? std::atoi(argv[1]) : 50;
  auto dir = std::filesystem::temp_directory_path() / ("bq-soak-" + std::to_string(::getpid()));
  // Process ids recur, so a folder left by an earlier run is cleared first.
  std::filesystem::remove_all(dir);
  bq::Options o;
  o.headless = o.autoplay = true;
  o.levels = levels;
  o.dataDir = dir.string();
  bq::SoakFrontEnd front;
  bq::RunResult r;
  o.report = nullptr;
  {
    bq::LogCapture quiet(false);
    r = bq::RunGame(o, front, &front);
  }
  std::filesystem::remove_all(dir);
  for (auto& f : front.failures) std::fprintf(stderr, "soak: %s\n", f.c_str());
  // Entry 0 is level 1; a level with no entry reads as 0.
  auto rss = [&](int level) { return level <= static_cast<int>(front.residentKb.size()) ? front.residentKb[level - 1] : 0L; };
  // With 5 levels both readings use entry 4, so growth prints 0.00.
  long a = rss(std::min(10, levels)), b = rss(levels);
  if (std::getenv("BQ_SOAK_TRACE"))
    for (size_t i = 0; i < front.residentKb.size(); ++i) std::printf("rss_kb_after_level_%zu %ld\n", i + 1, front.residentKb[i]);
  std::printf("soak_levels %d\n", front.levels);
  std::printf("soak_failures %zu\n", front.failures.size());
  std::printf("rss_kb_level10 %ld\n", a);
  std::printf("rss_kb_level%d %ld\n", levels, b);
  std::printf("rss_growth_percent %.2f\n", a > 0 ? 100.0 * static_cast<double>(b - a) / static_cast<double>(a) : 0.0);
  // A run that stops early fails even when no failure was recorded.
  return r.exitCode == 0 && front.failures.empty() && front.levels == levels ? 0 : 1;
}
