#pragma once
// A throw-away data folder for a benchmark; the engine keeps its files in memory again afterwards.
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "platform/engine.h"
#include "platform/files.h"
#include "platform/storage.h"

namespace bq {

struct TempData {
  std::string dir;
  TempData() {
    char tmpl[] = "/tmp/bq_bench_XXXXXX";
    if (mkdtemp(tmpl)) dir = tmpl;
    Files::SetPersistentDataPath(dir);
  }
  ~TempData() {
    if (Engine::exists()) Engine::current().SetStorage(nullptr);
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
};

}  // namespace bq
