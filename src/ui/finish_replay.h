#pragma once
// The level-complete screen's finish: a quick replay of the picture filling in the order it was
// filled (Level::fillOrder), then the finished picture, bright; and the picture kept as a PNG
// (the screen's save button, or P).
//
// The replay is a presentation: it changes only how the filled beads look (body or number shown,
// body colour) and puts back exactly what it found when it ends; what the level records as
// filled is never touched. It starts once its screen is shown and the camera has reached the end
// view (the finished picture stays whole while the camera moves), runs on scaled frame time, and
// a tap or a save ends it at once; leaving the screen (NEXT) ends it too.
#include <functional>
#include <string>
#include <vector>

#include "platform/behaviour.h"
#include "platform/capture.h"
#include "platform/ui.h"

namespace bq {

class Beed;

class FinishReplay : public Behaviour {
 public:
  // Tuning, in seconds of scaled time.
  float holdSeconds = 0.2f;   // the picture unfilled, before the first bead
  float fillSeconds = 2.5f;   // every bead, whatever the picture's size
  float popSeconds = 0.25f;   // a bead's flash as it fills
  float glowSeconds = 0.5f;   // the whole picture brightens once and settles
  float popStrength = 0.5f, glowStrength = 0.3f;  // how far toward white at the brightest

  void OnEnable() override;
  void OnDisable() override;
  void Update() override;
  // Ends the replay now: every bead as it was before it began.
  void Finish();
  bool playing() const { return playing_; }
  // Playing, but still waiting for the camera's move to the end view: nothing is changed yet.
  bool waiting() const { return playing_ && waiting_; }
  // How many beads of the fill order the replay shows filled.
  int shown() const { return shown_; }

 private:
  struct Entry {
    Ref<Beed> beed;
    bool body = false, number = false;
    Color color;
  };
  void Show(const Entry& e, bool filled, float brighten) const;
  std::vector<Entry> entries_;
  float elapsed_ = 0;
  int shown_ = 0;
  bool playing_ = false;
  bool waiting_ = false;
};

// The save button of the complete screen, and the P key while the screen shows: asks the front
// end for the finished picture alone, drawn off screen (BeadSheet: the beads in their colours with
// the picture's name and the day), as "<level name>-<n>.png". The label tells how it went.
class SavePicture : public Behaviour {
 public:
  Ref<FinishReplay> replay;
  Ref<Text> label;  // "SAVE PICTURE", then "SAVED" or "NOT SAVED"
  // Whether the level's coins have all been counted: a press before waits for it, so no coin in
  // flight is kept in the picture. None: at once.
  std::function<bool()> settled;
  // Where a second press names the file already kept.
  Ref<Text> keptTxt;
  // What the beads stand on in the kept picture, and its long side in pixels.
  Color ground = Color::white();
  int longSide = 1080;

  void Update() override;
  void LateUpdate() override;
  // Keeps the picture (once the coins have settled); pressed again, keeps nothing new and names
  // the file kept.

  void Save();
  // The finished picture as kept: its beads on their grid, its name and the day (no beads
  // without a level).
  BeadSheet Sheet() const;
  // "3 January 2027" for a time in milliseconds since 1970 (UTC).
  static std::string DayText(int64_t unixMillis);
  // Waiting for the coins before it asks for the picture.
  bool waiting() const { return waiting_; }
  // Where the picture went, once kept.
  const std::string& kept() const { return kept_; }

 private:
  void Request();
  bool waiting_ = false;
  float waited_ = 0;
  std::string kept_;
};

}  // namespace bq
