#pragma once
// The game manager runs the main scene: the whole start-up in its Awake, the
// game status, the box registry and binding, the end of a level. The state it
// keeps across scene reloads is the game's (game/game_state.h); its class-level
// accessors below read that record.
#include <functional>
#include <string>
#include <vector>

#include "game/beed_map.h"
#include "game/game_state.h"
#include "platform/behaviour.h"

namespace bq {

class Player;
class UIManager;
class RacerCamera;
class BallPoolObject;
class Level;
class Group;
class Box;
class ParticleSystem;

class GameManager : public Behaviour {
 public:
  using Status = GameStatus;

  // Class-level state, the game's (GameState::Current()).
  static Status& status() { return GameState::Current().status; }
  static Ref<GameManager>& Instance() { return GameState::Current().instance; }
  static int& gameCounter() { return GameState::Current().gameCounter; }
  static bool& winner() { return GameState::Current().winner; }
  // The resource path of a picture: a name with a '/' is one already, else "Imported/<name>".
  static std::string PicturePath(const std::string& picture);
  // The largest level number a record holds: completing it keeps it.
  static constexpr int kLastLevel = 2147483647;

  // Scene content.
  Ref<GameObject> player;
  Ref<UIManager> ui;
  Ref<ParticleSystem> confettiPS;
  bool clearAll = false;
  Ref<bq::RacerCamera> racerCamera;
  bq::BallPoolObject* ballPoolObject = nullptr;  // a data asset: outlives the scene
  Ref<bq::Level> level;
  std::vector<Ref<Box>> boxes;
  bool testMode = false;
  int testLevel = 0;
  const BeedMapSortObject* levelSorter = nullptr;  // a data asset
  // When set, the imported level "Imported/<picture>" (or, for a name with a
  // '/', the level at that resource path) is built instead of the
  // catalogue's, beside the rotation (keepLevel).
  std::string picture;
  // Set by a start-up that builds a picture beside the rotation (--picture, chosen on the menu or in
  // the gallery, imported): completing it keeps the saved level where it was, so the rotation goes
  // on where it stood.
  bool keepLevel = false;
  // Set by the scene for a start-up that plays at once, with no menu (a picture just imported).
  bool playAtOnce = false;
  // Set by a start-up that took a preview: the picture stands behind the menu's open chooser.
  bool previewing = false;

  // Class-level accessors (none while there is no game manager).
  static bq::Player* Player();
  static UIManager* UI();
  static bq::PlayerData& PlayerData() { return GameState::Current().playerData; }
  static bq::RacerCamera* RacerCamera();
  static bq::BallPoolObject* BallPoolObject();
  static bq::Level* Level();

  static Group* GetGroup(int groupId);
  static Box* FindBox(int groupId);
  // The box of the first group, in the picture's order, that still needs beads and whose box is
  // unlocked and shown: where a player should pick next (the tutorial points at it, the bot walks
  // to it). None without a level or when every such group is done.
  static Box* NextBoxToPick();
  static void LockAllBoxesButThis(int groupId);
  static void UnLockBoxes();
  static void StartGame();
  static void GameOver(bool success);
  static void PlayConfetti();

  // The save file's name in the engine's data folder (Engine::storage), and its full place.
  static constexpr const char* kFileName = "bramblequay.dat";
  static std::string filePath();
  // The saved record, or a new one; a file that does not read as a record (also one that is not a
  // regular file, or is larger than kMaxSaveBytes) is moved aside to "bramblequay.dat.corrupt"
  // first, unread. A record with members out of range is kept aside byte for byte, those members
  // take their new-record values and the record is written again; otherwise never writes the
  // save. Removes the temporary files of saves cut short by a crash.
  static bq::PlayerData& Load();
  // Writes the record, with the coins in flight counted in, atomically; a failure is logged, shown
  // under the top bar and tried again (record_file.h), and play goes on.
  static bool Save();
  static constexpr size_t kMaxSaveBytes = 1024 * 1024;

  void Awake() override;
  // Tries the records that could not be written again.
  void Update() override;
  // A scene left with coins still in flight (NEXT tapped early) saves them.
  void OnDestroy() override;

 private:
  void StartUp();
  // Clones the level template chosen for levelId; false (and startupError)
  // when none can be built.
  bool LoadLevel(int levelId);
};

}  // namespace bq
