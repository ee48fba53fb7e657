#pragma once
// The game's state: what one game world keeps across its scene reloads, as one
// plain record per engine, reached through GameState::Current(). The next
// start-up overwrites what it needs. The picture being played beside the
// rotation is a record of its own (game/played_picture.h).
#include <string>

#include "game/player_data.h"
#include "platform/object.h"

namespace bq {

class GameManager;

enum class GameStatus { NOT_STARTED = 0, STARTED = 1, FAILED = 2, COMPLETED = 3 };

struct GameState {
  GameStatus status = GameStatus::NOT_STARTED;
  Ref<GameManager> instance;  // the running scene's game manager; none between scenes
  int gameCounter = 0;
  bool winner = false;
  // Why the last start-up could not build a level (or stopped on an exception); empty when it could.
  std::string startupError;
  // Coins earned on revealed beads that the coin stack has not counted into playerData yet. Every
  // save counts them in, so leaving the level before they land loses none.
  int coinsInFlight = 0;
  // Levels and pictures completed in this game world: what --levels counts.
  int completions = 0;
  double startedAt = 0;  // the engine's time when play started, for a picture's finishing time
  PlayerData playerData;  // the saved record, as loaded and as play changes it
  // The last save failed: the record in memory is newer than the file and outlives the scene.
  bool unsaved = false;

  // The current engine's (Engine::current).
  static GameState& Current();
};

}  // namespace bq
