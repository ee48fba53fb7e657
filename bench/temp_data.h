#pragma once
// A throw-away data folder for a benchmark, the default folder restored afterwards.
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "platform/files.h"

namespace bq {

struct TempData {
  std::string dir;
  TempData() {
    char tmpl[] = "/tmp/bq_bench_XXXXXX";
    if (mkdtemp(tmpl)) dir = tmpl;
    Files::SetPersistentDataPath(dir);
  }
  ~TempData() {
    Files::SetPersistentDataPath("");
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
};

}  // namespace bq
