#pragma once
// The play area around the level actually built. On waking: the boxes in
// use stand in centred rows, walls keep the character on the ground between
// the zones, and the follow camera's limits are that ground. Every frame: the
// main camera frames the content for the screen's shape, clear of what the
// shown screen puts above and below it; the finish shows what was earned;
// once the level has ended the character stands still.
//
// The rig follows the character over the whole ground (so the routines'
// camera hand-back lands inside the limits); a mount between the rig and the
// main camera passes on only `followShare` of that travel, so the framing
// holds wherever the rig is. Beside the picture (a landscape screen) the whole
// play area is in view at once, and the camera stands still.
//
// While the character stands on the picture the camera eases into a close-up:
// the picture and the character, seen more steeply, and nearer still where a
// bead's digits would be drawn under `closeDigitPixels`, following the
// character across the picture. The player's zoom (a pinch, the wheel) brings
// either view closer toward the character, within zoomMax; a double tap or the
// 0 key goes back to the framing. The launch and end views never include
// either. A box's label fades while the character stands in its box.
#include <string>
#include <vector>

#include "motion/camera_framing.h"
#include "platform/behaviour.h"

namespace bq {

class Box;
class Camera;
class RacerCamera;
class RectTransform;
class Text;

class Stage : public Behaviour {
 public:
  // Scene content.
  Ref<Transform> character;
  Ref<RacerCamera> rig;
  Ref<Transform> mount;
  Ref<Camera> camera;
  std::vector<Ref<Box>> boxes;
  Ref<Transform> bin;
  Ref<Transform> pictureZone;
  Ref<Transform> coinCamTarget;
  Ref<RectTransform> cashTarget;
  // What each screen shows above and below the play area.
  Ref<RectTransform> hudBar;
  Ref<GameObject> menuPanel, finishPanel;
  Ref<RectTransform> menuHeader, menuFooter, finishHeader, finishFooter;
  Ref<Text> menuHint;  // yields first when the play area would get too small
  Ref<Text> earnedTxt, complimentTxt;

  // Tuning.
  float followShare = 0.08f;
  float playPitch = 68, endPitch = 78, fov = 40;
  // Beside the picture the camera looks down more steeply: a wide ground shows less foreshortened.
  float playPitchBeside = 74;
  float sideMargin = 0.03f, bandGap = 0.012f;
  float wallHeight = 3, wallThickness = 1;
  // The close-up on the picture: its pitch, the least digit height in view (pixels), how fast it
  // eases in and out (per second); the player's zoom limits.
  float closePitch = 76, closeDigitPixels = 11, closeRate = 2.5f;
  float zoomMax = 3;
  // A box's label, while the character stands in its box: its alpha, and how fast it gets there.
  float labelFadeAlpha = 0.2f, labelFadeRate = 6;

  // The ground the character can stand on (x and z; after Start).
  Vector3 groundMin{}, groundMax{};

  // After the game manager's start-up (the stage is made after it).
  void Awake() override;
  // The boxes stand beside the picture (a screen wider than tall when the scene was built).
  bool sideBySide() const { return sideBySide_; }
  // Open ground between the boxes and the picture, where the character starts.
  Vector3 LanePoint() const { return lane_; }
  // The share of the rig's travel the main camera shows.
  float FollowShare() const { return sideBySide_ ? 0.0f : followShare; }
  float PlayPitch() const { return sideBySide_ ? playPitchBeside : playPitch; }
  void FixedUpdate() override;
  void Update() override;
  void LateUpdate() override;

  // How far into the close-up the camera is, 0 (the framing) to 1.
  float closeness() const { return closeness_; }
  // The player's zoom: 1 is the framing, up to zoomMax.
  float zoom() const { return zoom_; }
  void Zoom(float factor);
  void ResetZoom() { zoom_ = 1; }
  // Whether the character's feet are on the picture's area.
  bool OnPicture() const;

  // What must be in view while playing, and at the end (world points).
  std::vector<Vector3> PlayPoints() const;
  std::vector<Vector3> PicturePoints() const;
  // The screen window left free by the shown screen (fractions, y up).
  Framing::Window FreeWindow() const;
  // The compliment for a level (its index in the rotation) and picture name.
  static std::string Compliment(int level, const std::string& name);

  // What the player could not see as of the last layout: a box, the bin or
  // the picture outside the frame or under the shown screen's bands, or two
  // texts, buttons or icons of the interface overlapping (one line each;
  // empty when all is well). Lay the canvases out first.
  std::vector<std::string> LayoutProblems() const;
  // Pixels per world unit at the picture's far edge in the view while playing (the camera as it
  // frames the play area under the in-game bar), whatever screen is shown now: what the beads of
  // a picture `columns` x `rows` beads of `groups` colour groups will measure once play starts
  // (groups 0: this level as it is). 0 without a picture area.
  float PicturePixelsPerUnitWhilePlaying(int columns = 0, int rows = 0, int groups = 0) const;
  // The stage of the current engine's scene, or none.
  static Stage* Find();
  // Whether every coin of the level has been counted into the total (the finish's number stands).
  bool CoinsSettled() const;
  // Whether the camera is at (or on its way to) the end view.
  bool ended() const { return ended_; }

 private:
  // Stops the character for good once the level has ended (see FixedUpdate).
  void StopAtLevelEnd();
  void ArrangeBoxes();
  void BuildWalls();
  Vector3 Anchor() const { return (groundMin + groundMax) * 0.5f; }
  void Frame(float dt);
  void ShowFinish();
  // LayoutProblems of the box labels: number and fill apart, labels apart,
  // on the play area, and clear of the character standing in any box.
  void LabelProblems(std::vector<std::string>& out) const;
  // Where box `box`'s label is drawn at the camera's present view: its canvas's screen point and
  // depth, pixels per world unit there, its canvas units and the pixels per label unit the
  // renderer gives it (enlarged for legibility). False when it is not in front of the camera.
  struct LabelView {
    Vector3 at;
    float ppu = 0, units = 0, scale = 0;
  };
  bool LabelOnScreen(const Box& box, LabelView& view) const;
  // PlayPoints with these boxes, each moved by its shift, its label enlarged by `boost` (0: as
  // the renderer enlarges it now), on the ground [lo, hi].
  struct BoxPlace {
    const Box* box;
    Vector3 shift;
    float boost = 0;
  };
  std::vector<Vector3> PlayPointsOf(const std::vector<BoxPlace>& placed, const Vector3* pictureLo,
                                    const Vector3* pictureHi, Vector3 lo, Vector3 hi) const;
  // How much the renderer enlarges the label for legibility (1 when it is not in view).
  float LabelBoost(const Box& box) const;

  // Where the camera stands (world) and looks (pitch) in the close-up, for the present screen.
  Vector3 CloseUpEye(float& pitch) const;
  // `eye` brought m times nearer, its view's centre moved toward the character as much.
  Vector3 Nearer(Vector3 eye, float pitch, float m) const;
  // The smallest digit (pixels) of the beads in view from `eye` at `pitch`; 0 when none are.
  float SmallestDigit(Vector3 eye, float pitch) const;
  void FadeLabels(float dt);

  void MeasurePicture();
  // The picture area for the arrangement: as built for portrait, fitted to the picture beside.
  void ShapePictureZone();
  // The ground the zones in use span, with a border; false when there are none.
  bool Ground(Vector3& lo, Vector3& hi) const;
  // How much of the screen's height the picture takes while playing, with the zones where they are.
  float PictureShareWhilePlaying();
  bool zoneKept_ = false;
  float builtZoneWidth_ = 0;  // the picture area's width as the scene built it
  Vector3 zoneAt_{}, zoneSize_{}, pointAt_{};
  // Stands the boxes and the bin under the picture or beside it, walls them in, and puts the
  // character and the rig at the start.
  void Arrange(bool sideBySide);
  Ref<GameObject> walls_;

  Vector3 pictureMin_{}, pictureMax_{};
  // Each bead's number as the renderer sizes it: where its disc is, its font and disc in label
  // units, its width in ems.
  struct BeadNumber {
    Vector3 at;
    float font = 0, disc = 0, width = 0;
  };
  std::vector<BeadNumber> numbers_;
  mutable std::vector<float> boosts_;  // each box label's enlargement at the framing's view
  Vector3 lane_{};
  bool sideBySide_ = false;
  bool shapeSeen_ = false;  // a frame has been framed for the front end's screen
  float endShare_ = 0;
  float closeness_ = 0, zoom_ = 1;
  float lastTapAt_ = -10, pressAt_ = 0;
  Vector2 pressPoint_{}, lastTapPoint_{};
  float startCoins_ = 0;
  int lastWidth_ = 0, lastHeight_ = 0;
  bool placed_ = false, ended_ = false, stopped_ = false;
};

}  // namespace bq
