/*
 * Reads the second field of /proc/self/statm, a page count, and scales it at 4 KiB a page.
 */
#include "platform/process_stats.h"

#include <cstdio>

namespace bq {

long ResidentKb() {
  FILE* f = std::fopen("/proc/self/statm", "r");
  long pages = 0, resident = 0;
  if (f) {
    if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(f);
  }
  return resident * 4;
}

}  // namespace bq
