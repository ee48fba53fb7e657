/*
 * Checks at each completed level that the save file, the analytics log and the object pools agree
 * with the level just finished. A mismatch is added to failures as text and the later checks still
 * run, so one level can give several. Resident memory is sampled last, one figure per level.
 */
#include "app/headless/soak.h"

#include <cstdio>
#include <sstream>

#include "game/game_manager.h"
#include "platform/engine.h"
#include "platform/files.h"
#include "platform/storage.h"
#include "platform/json.h"
#include "platform/process_stats.h"
#include "player/ball_pool_object.h"
#include "player/player.h"
#include "ui/default_object_pool.h"
#include "ui/ui_manager.h"

namespace bq {

void SoakFrontEnd::LevelCompleted(long long levelNumber) {
  ++levels;
  auto fail = [&](const std::string& what) { failures.push_back("after level " + std::to_string(levelNumber) + ": " + what); };

  std::string text;
  Storage& storage = Engine::current().storage();
  if (!storage.Read(GameManager::kFileName, text)) {
    fail("no save file");
  } else {
    Json j = Json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object() || j.size() != 22) fail("the save file is not a record of 22 members");
    else if (!j["level"].is_number_integer() || j["level"].get<int>() != levelNumber)
      fail("the save file holds level " + j["level"].dump());
  }

  std::string log;
  storage.Read("analytics.jsonl", log);
  std::istringstream lines(log);
  std::string line;
  std::vector<std::string> events;
  while (std::getline(lines, line)) {
    Json e = Json::parse(line, nullptr, false);
    if (!e.is_discarded() && e.value("event", "") == "progression") events.push_back(e.value("status", "") + " " + e.value("progression", ""));
  }
  // The run may have begun at any saved level; check the last pairs.
  if (events.size() < 2 * static_cast<size_t>(levels)) {
    // Fewer than two events per level would make the unsigned index below wrap round.
    fail("the analytics log holds " + std::to_string(events.size()) + " progression events");
  } else {
    for (int k = 0; k < levels; ++k) {
      // With 10 events, levels = 3 and levelNumber = 7, k = 0 reads events 4 and 5 for Level-4,
      // and k = 2 reads 8 and 9 for Level-6.
      size_t i = events.size() - 2 * static_cast<size_t>(levels - k);
      std::string level = std::to_string(levelNumber - levels + k);
      // The closing dash keeps Level-1 from matching Level-12.
      if (events[i].rfind("start Level-" + level + "-", 0) != 0 || events[i + 1].rfind("complete Level-" + level + "-", 0) != 0)
        fail("events out of order at level " + level + ": " + events[i] + " / " + events[i + 1]);
    }
  }

  // Balls still on the character's back when the picture filled are not lost:
  // idle plus carried must be the whole pool.
  Player* p = GameManager::Player();
  // Without a player nothing counts as carried, so the pool alone must be full.
  int carried = p ? static_cast<int>(p->collectedBalls.size()) : 0;
  if (BallPoolObject* pool = GameManager::BallPoolObject(); pool && pool->Size() + carried != pool->quantity)
    fail(std::to_string(pool->quantity - pool->Size() - carried) + " balls neither in the pool nor carried");
  if (UIManager* ui = GameManager::UI(); ui && ui->plusOnePool &&
                                           static_cast<int>(ui->plusOnePool->queue.size()) != ui->plusOnePool->poolCapacity)
    fail("reward labels not back in their pool");
  residentKb.push_back(ResidentKb());
}

}  // namespace bq
