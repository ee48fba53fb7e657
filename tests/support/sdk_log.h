#pragma once
// A throw-away persistent data folder for a test, and the analytics.jsonl lines written into it.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "platform/engine.h"
#include "platform/files.h"
#include "platform/json.h"
#include "platform/storage.h"

namespace bq::testing {

// A fresh temporary data folder (not yet created, so the writer's own folder creation is exercised),
// given to the current engine if there is one (and to a later one by Use); an engine still using it
// at the end gets a folder in memory back. The folder belongs to an engine, never to the process.
class TempDataFolder {
 public:
  TempDataFolder() {
    char tmpl[] = "/tmp/bq_sdk_XXXXXX";
    if (mkdtemp(tmpl)) root_ = tmpl;
    dir = root_ + "/data";
    if (Engine::exists()) Use();
  }
  void Use() const { Files::SetPersistentDataPath(dir); }
  ~TempDataFolder() {
    if (Engine::exists() && Files::persistentDataPath() == dir) Engine::current().SetStorage(nullptr);
    std::error_code ec;
    if (!root_.empty()) std::filesystem::remove_all(root_, ec);
  }
  TempDataFolder(const TempDataFolder&) = delete;
  TempDataFolder& operator=(const TempDataFolder&) = delete;

  // The raw lines of analytics.jsonl; empty when there is no file.
  std::vector<std::string> Lines() const {
    std::string text;
    std::vector<std::string> lines;
    if (!Files::ReadText(dir + "/analytics.jsonl", text)) return lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }
  // Each line parsed, with "time" checked to be the last member and then removed.
  std::vector<Json> Records() const {
    std::vector<Json> out;
    for (const std::string& line : Lines()) {
      Json r = Json::parse(line, nullptr, false);
      EXPECT_TRUE(r.is_object()) << line;
      if (!r.is_object()) continue;
      EXPECT_FALSE(r.empty());
      if (!r.empty()) {
        EXPECT_EQ(std::prev(r.end()).key(), "time") << line;
      }
      r.erase("time");
      out.push_back(std::move(r));
    }
    return out;
  }

  std::string dir;

 private:
  std::string root_;
};

}  // namespace bq::testing
