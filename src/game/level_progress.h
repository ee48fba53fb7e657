#pragma once
// A level left half-way resumes where it was. While a level is played, what
// the player has done in it is kept in "level-progress.json" in the data
// folder, apart from the save file (which keeps its format and content): the
// filled beads in the order they were filled, each box's gauge and lock, the
// coins earned, the trips, the game time and the guide's moves. Balls carried
// or in flight are not kept: after a restart they are back in their box.
//
// The file is kept by the records' routine (record_file.h: atomic replace; a
// file that does not read, or holds a member out of its range, is set aside
// as "level-progress.json.corrupt" with one warning line, and the level starts
// afresh; a failed write shows the notice and is tried again): once each throw's balls have all landed and its run has ended (the
// boxes' locks as it left them), when a drain unlocks the boxes, when the
// guide moves on, and before a save that counts coins of beads not yet kept,
// so that the save never holds a coin whose bead this file has not. About
// one write per throw, never every frame.
//
// A record names what it belongs to: the saved level number and the level's
// name, or the imported picture, with the bead count and a digest of the
// picture (groups, colours, bead places), so that an edited level file is not
// filled from an old record. Start-up uses it only for the level or picture it
// builds; the level's completion removes it; --clear-save removes it too. A
// picture's completion first marks it finished (kept with the finish itself,
// see KeepFinished) and removes it once the gallery holds the finish.
//
// The rotation's level keeps its record in "level-progress.json"; each picture
// played beside it (a library picture, the picture of the day, one imported)
// keeps its own in "picture-progress-<digest of its name>.json", so that
// playing one never loses another's half-way progress.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "game/record_file.h"
#include "platform/behaviour.h"

namespace bq {

class Level;
class Tutorial;

struct LevelProgressRecord {
  int level = 0;            // the saved level number it was played at (the rotation's; also kept for a picture)
  std::string picture;      // the imported picture played, or empty for the rotation
  std::string name;         // the level's name
  int beads = 0;            // the picture's bead count
  std::string grid;         // PictureDigest of the picture, 16 hex digits
  float coins = 0;          // the coin total at the write, this level's coins counted in
  int earned = 0;           // the coins this level had earned by then
  int trips = 0;            // deliveries that threw at least one ball
  double seconds = 0;       // game time spent in the level
  std::vector<int> filled;  // indices into Level::beeds, in the order they were filled
  std::vector<int> gauges;  // per box of the game manager's list: the filled count its gauge shows
  std::vector<bool> locks;  // per box: locked
  int group = 0;            // the group the character last collected for
  std::vector<bool> guide;  // the guide's moves made: into a box, onto the picture, to the bin
  bool finished = false;    // a picture's completion, kept until its finish is in the gallery
  int64_t played = 0;       // the wall clock at the write (ms since 1970), for "most recent first"; 0 unknown
};

// The compact JSON text of a record.
std::string ToJson(const LevelProgressRecord& record);
// Reads a record: one JSON object with every member of the right type and in range. Otherwise
// false with the reason in `error`, and `out` a new record.
bool FromJson(const std::string& text, LevelProgressRecord& out, std::string& error);

// A digest of what a record's bead indices refer to: each group's id, name, colour and bead
// count, and each bead's place in the picture. The same level file gives the same digest.
uint64_t PictureDigest(const Level& level);

// On the game manager's object of the main scene.
class LevelProgress : public Behaviour {
 public:
  static constexpr const char* kFileName = "level-progress.json";
  static constexpr const char* kPicturePrefix = "picture-progress-";
  static constexpr size_t kMaxBytes = 256 * 1024;
  // The file of the rotation's record (`picture` empty) or of a picture's.
  static std::string FileNameFor(const std::string& picture);

  Ref<Tutorial> guide;  // the guided first level, whose moves are kept

  // The one on the current game manager's object; none without.
  static LevelProgress* Current();

  // Start-up, once the boxes are bound: fills the level again from the record when it belongs to
  // the level built (or, with --clear-save, removes the record).
  void Resume();
  // Before the progress record is saved: keeps the progress first when it has changed.
  void KeepBeforeSave();
  // The level is complete: the record is removed and nothing more is written in this scene.
  void Complete();
  // A picture beside the rotation is complete: the record is written as finished, so that a stop
  // before its finish is in the gallery keeps the finish at the next start, and never replays
  // the picture; nothing more is written in this scene.
  void KeepFinished();
  // Once the finish is kept: the record is removed.
  void Forget();
  // The level's whole game time: before the restart it resumed from, and since.
  double Seconds() const;

  // What the level had earned before this start-up; 0 unless it resumed.
  bool resumed() const { return resumed_; }
  int resumedCoins() const { return resumedCoins_; }
  double resumedSeconds() const { return resumedSeconds_; }

  void LateUpdate() override;

 private:
  // What a write keeps that can change during play (the coins follow the filled beads).
  struct Snapshot {
    size_t filled = 0;
    std::vector<int> gauges;
    std::vector<bool> locks;
    std::vector<bool> guide;
  };
  // Fills s (kept between frames, so that watching allocates nothing).
  void Take(Snapshot& s) const;
  // Beads filled or the guide moved on since the last write, or the boxes all unlocked again.
  bool Due();
  LevelProgressRecord Identity() const;
  // A record of `picture` kept in the rotation's file by an older version moves to the picture's.
  void TakeOlderPictureRecord(const std::string& picture);
  bool Apply(const LevelProgressRecord& record, std::string& why);
  void FinishAgain(const LevelProgressRecord& record);
  RecordFile File() const;
  void Write(bool finished = false);

  std::string file_ = kFileName;  // this level's record
  bool active_ = false;  // a level was built and its progress is being kept
  bool done_ = false;    // completed: nothing more is written
  bool resumed_ = false;
  int resumedCoins_ = 0;
  double resumedSeconds_ = 0;
  float levelStartCoins_ = 0;  // the coin total before this level's first coin
  double startTime_ = 0;       // the engine's time at this start-up
  Snapshot written_, now_;
};

}  // namespace bq
