#pragma once
// Where the interface's elements stand, in reference pixels of a 1080 x 1920
// portrait screen (y up from the anchor), which the canvas fits whole into any
// screen. Texts sit in bands at the top and the bottom, on plates; the camera
// frames the play area between them. The box labels are in world units.
#include "platform/math.h"

namespace bq::UiLayout {

// An element anchored at one point of its parent: its offset from there and its size.
struct Place {
  Vector2 anchor;
  Vector2 pos;
  Vector2 size;
};
// A text, or a button with its label, and the label's font size.
struct TextPlace {
  Vector2 anchor;
  Vector2 pos;
  Vector2 size;
  float fontSize;
};
// An element stretched between two anchors of its parent, placed by its pivot:
// its offset and its size beyond the anchors' span.
struct Frame {
  Vector2 anchorMin;
  Vector2 anchorMax;
  Vector2 pivot;
  Vector2 pos;
  Vector2 size;
};
// A band across the whole width at the top or the bottom of its screen: how far
// in from that edge it starts, and how tall it is.
struct Band {
  float offset;
  float height;
};

inline constexpr Vector2 kCentre{0.5f, 0.5f};
inline constexpr Vector2 kTop{0.5f, 1};
inline constexpr Vector2 kBottom{0.5f, 0};
inline constexpr Vector2 kTopLeft{0, 1};
inline constexpr Vector2 kTopRight{1, 1};
inline constexpr Vector2 kLeft{0, 0.5f};

// A button's size and label when its screen says nothing else.
inline constexpr Vector2 kButtonSize{520, 150};
inline constexpr float kButtonFont = 72;

// The game-play HUD, over every screen.
namespace Hud {
inline constexpr Band kTopBar{0, 200};
inline constexpr TextPlace kLevel{kTop, {0, -62}, {420, 90}, 60};
inline constexpr Place kCoinIcon{kTopRight, {-282, -62}, {64, 64}};
inline constexpr TextPlace kCoins{kTopRight, {-140, -62}, {210, 84}, 56};
// Where flying coins land: the coin icon's middle.
inline constexpr Place kCashTarget{kTopRight, {-282, -62}, {10, 10}};
inline constexpr Place kProgressBar{kTop, {-50, -152}, {600, 34}};
inline constexpr TextPlace kProgressText{kTop, {345, -152}, {130, 56}, 40};
// The prompts, hidden until the game asks for them: two in the bottom band,
// three under the top bar (the compliment takes the tutorial's place).
inline constexpr TextPlace kTapPrompt{kBottom, {0, 130}, {900, 100}, 56};
inline constexpr TextPlace kTapTapPrompt{kBottom, {0, 250}, {900, 100}, 56};
inline constexpr TextPlace kTutorial{kTop, {0, -260}, {900, 100}, 52};
inline constexpr TextPlace kRule{kTop, {0, -360}, {900, 100}, 44};
inline constexpr TextPlace kCompliment{kTop, {0, -260}, {900, 110}, 72};
inline constexpr Place kHand{kBottom, {0, 300}, {120, 120}};
// The finger's tip in the hand's picture: the point the tutorial shows.
inline constexpr Vector2 kHandTip{0.4f, 1};
inline constexpr Vector3 kHandStart{340, 300, 0};
inline constexpr Vector3 kHandEnd{740, 300, 0};
// The flying reward labels.
inline constexpr Vector2 kReward{200, 90};
}  // namespace Hud

// The switches in the top bar, left of the level label.
namespace Bar {
inline constexpr Place kMute{kTopLeft, {95, -95}, {120, 120}};
// Beside the sound switch, clear of the level label and the progress bar.
inline constexpr Place kShapes{kTopLeft, {225, -82}, {96, 96}};
inline constexpr TextPlace kShapesMark{kCentre, {0, 0}, {96, 96}, 40};
}  // namespace Bar

// Under the top bar while progress cannot be kept.
namespace Notice {
inline constexpr Place kPlate{kTop, {0, -221}, {1000, 42}};
inline constexpr TextPlace kText{kCentre, {0, 0}, {980, 40}, 28};
}  // namespace Notice

// The menu: the title in a band under the top bar, the footer's rows at the bottom.
namespace Menu {
inline constexpr Band kHeader{200, 240};
inline constexpr TextPlace kTitle{kTop, {0, -80}, {1000, 130}, 96};
inline constexpr TextPlace kHint{kTop, {0, -190}, {1000, 80}, 46};
inline constexpr Band kFooter{0, 380};
// The row of PICTURES and the picture of the day, above the chooser's rows.
inline constexpr float kGalleryRowY = 122;
// Held sideways: PICTURES, the picture of the day, TAP TO PLAY and YOUR PICTURES in one row
// (x of their centres, 40 apart) of a lower footer, on a screen at least kSidewaysWidth across.
inline constexpr float kSidewaysFooter = 170, kSidewaysWidth = 2300;
inline constexpr float kSidewaysGallery = -940, kSidewaysDaily = -400, kSidewaysTap = 210, kSidewaysOpen = 820;
inline constexpr Vector2 kSidewaysTapSize{520, 110};
}  // namespace Menu

// The menu's overlays (the gallery, the imported photo's preview): the whole
// screen under the HUD's top bar, which stays in view with the coins and switches.
inline constexpr Frame kOverlay{{0, 0}, {1, 1}, kCentre, {0, -Hud::kTopBar.height / 2}, {0, -Hud::kTopBar.height}};

namespace Gallery {
// Between the header and the footer.
inline constexpr Frame kGrid{{0, 0}, {1, 1}, kCentre, {0, -130}, {-20, -780}};
inline constexpr Frame kHeader{kTopLeft, {1, 1}, kTop, {0, 0}, {0, 520}};
inline constexpr TextPlace kTitle{kTop, {0, -50}, {1000, 90}, 72};
// The categories' tabs, up to three rows of five, and the size choice under them.
inline constexpr Frame kTabs{kTop, kTop, kTop, {0, -110}, {1040, 318}};
inline constexpr Frame kSizes{kTop, kTop, kTop, {0, -440}, {1040, 76}};
inline constexpr Frame kFooter{{0, 0}, {1, 0}, kBottom, {0, 0}, {0, 260}};
inline constexpr TextPlace kStatus{kBottom, {0, 212}, {1040, 56}, 36};
inline constexpr TextPlace kCredit{kBottom, {0, 20}, {1040, 34}, 24};
inline constexpr TextPlace kBack{kBottom, {0, 110}, {420, 116}, 60};
// MOVE, left of BACK, where the device can hand files out and in.
inline constexpr TextPlace kMove{kBottom, {-380, 110}, {260, 116}, 52};
// On the player's own tab: NEW right of BACK; the question before a delete, YES and NO in BACK's
// and NEW's place (MOVE stays where it is).
inline constexpr TextPlace kNew{kBottom, {380, 110}, {260, 116}, 40};
// SHARE, right of the title on every tab.
inline constexpr TextPlace kShare{kTop, {400, -50}, {220, 90}, 44};
// NEW PICTURE's choice over the gallery: its title and line at the top, the buttons stacked in
// the middle from kChoiceTop down.
inline constexpr TextPlace kChoiceTitle{kTop, {0, -120}, {1000, 90}, 72};
inline constexpr TextPlace kChoiceInfo{kTop, {0, -220}, {1000, 60}, 38};
inline constexpr Vector2 kChoiceButton{680, 140};
inline constexpr float kChoiceTop = 300, kChoicePitch = 180, kChoiceFont = 56;
inline constexpr TextPlace kConfirm{kBottom, {0, 212}, {1040, 56}, 40};
inline constexpr TextPlace kYes{kBottom, {-30, 110}, {280, 116}, 60};
inline constexpr TextPlace kNo{kBottom, {300, 110}, {280, 116}, 60};
// The menu footer's row (at Menu::kGalleryRowY): PICTURES, and the picture of the day beside it.
inline constexpr float kButtonX = -330;
inline constexpr Vector2 kButtonSize{380, 112};
inline constexpr float kButtonFont = 52;
}  // namespace Gallery

// The shop over the menu: the coins under the title, then a heading and a row
// (or two) of looks per kind, from the top down; the last line and BACK at the bottom.
namespace ShopPanel {
inline constexpr TextPlace kTitle{kTop, {0, -70}, {1000, 100}, 80};
inline constexpr TextPlace kCoins{kTop, {0, -160}, {1000, 60}, 44};
inline constexpr float kFirstRowY = -250, kKindGap = 90, kRowPitch = 150, kSectionGap = 40;
inline constexpr int kPerRow = 4;
inline constexpr float kColumnPitch = 262;
inline constexpr Vector2 kLookSize{246, 130};
inline constexpr Place kSwatch{kLeft, {20, 0}, {20, 96}};  // a colour's stripe on its button's left edge
inline constexpr float kKindFont = 44, kNameFont = 34, kPriceFont = 32;
inline constexpr TextPlace kStatus{kBottom, {0, 230}, {1040, 56}, 38};
inline constexpr TextPlace kBack{kBottom, {0, 110}, {420, 116}, 60};
// SHOP and CONTINUE on either side of "TAP TO PLAY" in the menu's footer.
inline constexpr TextPlace kOpen{kCentre, {-395, 0}, {230, 104}, 46};
inline constexpr Vector2 kSidewaysOpen{-1015, 150};  // held sideways: over the left end of the row
}  // namespace ShopPanel

// CONTINUE on the right of "TAP TO PLAY": the word over the picture's name and share.
// Held sideways, over the right end of the footer's one row.
namespace Continue {
inline constexpr TextPlace kButton{kCentre, {395, 0}, {240, 104}, 0};
inline constexpr Vector2 kSideways{1010, 150};
inline constexpr TextPlace kTitle{kCentre, {0, 18}, {230, 50}, 36};
inline constexpr TextPlace kWhat{kCentre, {0, -28}, {230, 36}, 24};
}  // namespace Continue

// The picture of the day's card in the menu's footer: its thumbnail on the
// left, its name over the streak.
namespace Daily {
inline constexpr float kCardX = 200;
inline constexpr Vector2 kCardSize{620, 116};
inline constexpr Place kThumb{kLeft, {64, 0}, {104, 104}};
inline constexpr TextPlace kName{kCentre, {60, 24}, {480, 54}, 34};
inline constexpr TextPlace kStreak{kCentre, {60, -28}, {480, 46}, 30};
}  // namespace Daily

// The imported photo's preview: the picture in the middle, the choices under
// it, MAKE and CANCEL at the bottom.
namespace Preview {
inline constexpr TextPlace kTitle{kTop, {0, -60}, {1000, 100}, 72};
inline constexpr Place kPicture{kCentre, {0, 260}, {620, 620}};
inline constexpr TextPlace kInfo{kCentre, {0, -90}, {1040, 60}, 38};
// SMALL, MEDIUM and LARGE side by side, this far apart.
inline constexpr float kSizePitch = 330, kSizeY = -210;
inline constexpr Vector2 kSizeButton{300, 110};
inline constexpr float kSizeFont = 48;
inline constexpr TextPlace kColoursLabel{kCentre, {-230, -350}, {420, 80}, 48};
inline constexpr TextPlace kFewer{kCentre, {60, -350}, {120, 110}, 64};
inline constexpr TextPlace kColours{kCentre, {190, -350}, {120, 100}, 60};
inline constexpr TextPlace kMore{kCentre, {320, -350}, {120, 110}, 64};
// The warnings, over MAKE and CANCEL.
inline constexpr TextPlace kFewBeads{kCentre, {0, -470}, {1040, 56}, 36};
inline constexpr TextPlace kSmallDigits{kCentre, {0, -535}, {1040, 56}, 36};
inline constexpr TextPlace kMake{kBottom, {-230, 110}, {420, 130}, 64};
inline constexpr TextPlace kCancel{kBottom, {230, 110}, {420, 130}, 60};
}  // namespace Preview

// Carrying progress to another device: what it does and, after a file is picked, what it
// would change; the two ways, the confirmation and BACK.
namespace Move {
inline constexpr TextPlace kTitle{kTop, {0, -60}, {1000, 100}, 72};
inline constexpr TextPlace kInfo{kCentre, {0, 330}, {960, 620}, 40};
inline constexpr TextPlace kMoveOut{kCentre, {0, -80}, {860, 130}, 56};
inline constexpr TextPlace kMoveIn{kCentre, {0, -250}, {860, 130}, 56};
inline constexpr TextPlace kConfirm{kBottom, {-230, 110}, {420, 130}, 56};
inline constexpr TextPlace kBack{kBottom, {230, 110}, {420, 130}, 60};
}  // namespace Move

// MAKE: the picture's name and a line of news at the top, the grid under them, the tools, the
// palette, the presets and the size over SAVE, PLAY and BACK at the bottom.
namespace Editor {
// Upright the heading spans the top and the controls the bottom of the panel; sideways both stand
// in a column at the right, the grid at the left at full height, on a panel at least
// kSidewaysWidth across (and wider than tall).
inline constexpr Vector2 kHeading{1080, 165}, kControls{1080, 860};
inline constexpr float kSidewaysWidth = 2300, kSidewaysMargin = 40;
// The NAME field (the picture's name; a tap types a new one) and the line of news, in the heading.
inline constexpr TextPlace kNameLabel{kTop, {-410, -50}, {180, 80}, 34};
inline constexpr TextPlace kTitle{kTop, {70, -50}, {720, 86}, 52};
inline constexpr TextPlace kInfo{kTop, {0, -125}, {1040, 50}, 34};
// The grid hangs from under the heading, as large as the room above the tools lets it be; in the
// controls, from their bottom up:
inline constexpr Frame kGrid{kTop, kTop, kTop, {0, -165}, {940, 940}};
inline constexpr float kGridRoom = 165 + 800 + 25;
// Tools in two rows: PAINT FILL ERASE PICK over MIRROR CLEAR UNDO REDO.
inline constexpr float kToolsY = 740, kActionsY = 630, kToolPitch = 260, kToolFont = 40;
inline constexpr Vector2 kTool{240, 92};
// The swatches of the palette, and the preset palettes under them.
inline constexpr float kSwatchesY = 515, kSwatchPitch = 128;
inline constexpr Vector2 kSwatch{100, 100};
inline constexpr float kPresetsY = 400, kPresetPitch = 260, kPresetFont = 34;
inline constexpr Vector2 kPreset{240, 80};
// - and + for the width (left) and the height (right), the size between.
inline constexpr float kSizeY = 290;
inline constexpr TextPlace kSize{kBottom, {0, kSizeY}, {300, 80}, 44};
inline constexpr Vector2 kStep{110, 90};
inline constexpr float kStepFont = 56;
inline constexpr float kWidthFewerX = -440, kWidthMoreX = -310, kHeightFewerX = 310, kHeightMoreX = 440;
inline constexpr TextPlace kWidthLabel{kBottom, {-190, kSizeY}, {120, 80}, 34};
inline constexpr TextPlace kHeightLabel{kBottom, {190, kSizeY}, {120, 80}, 34};
inline constexpr TextPlace kSave{kBottom, {-350, 130}, {320, 130}, 56};
inline constexpr TextPlace kPlay{kBottom, {0, 130}, {320, 130}, 56};
inline constexpr TextPlace kBack{kBottom, {350, 130}, {320, 130}, 56};
// The colour picker over the tools and swatches: rows of 8 colours from the top row down.
inline constexpr Frame kPicker{{0, 0}, {1, 0}, kBottom, {0, 235}, {0, 585}};
inline constexpr float kPickerRowPitch = 108;
// A name taken: the question over REPLACE, NEW NAME and CANCEL, in the bottom rows' place.
inline constexpr Frame kConfirm{{0, 0}, {1, 0}, kBottom, {0, 0}, {0, 360}};
inline constexpr TextPlace kQuestion{kBottom, {0, 280}, {1040, 70}, 48};
}  // namespace Editor

// The footer's lower rows: "TAP TO PLAY" over "YOUR PICTURES"; while choosing,
// the picture's name between arrows over PLAY, NEW and BACK.
namespace Chooser {
inline constexpr float kUpperRow = 105, kLowerRow = -115;
inline constexpr TextPlace kTapPrompt{kCentre, {0, 0}, {500, 110}, 64};  // SHOP and CONTINUE beside it
inline constexpr TextPlace kOpen{kCentre, {0, kLowerRow}, {620, 112}, 52};
inline constexpr TextPlace kName{kCentre, {0, kUpperRow}, {700, 150}, 52};
inline constexpr TextPlace kPrevious{kCentre, {-445, kUpperRow}, {150, 130}, 72};
inline constexpr TextPlace kNext{kCentre, {445, kUpperRow}, {150, 130}, 72};
inline constexpr TextPlace kPlay{kCentre, {-345, kLowerRow}, {320, 130}, 60};
inline constexpr TextPlace kNew{kCentre, {0, kLowerRow}, {300, 130}, 60};
inline constexpr TextPlace kBack{kCentre, {345, kLowerRow}, {320, 130}, 60};
}  // namespace Chooser

// Level complete: the finished picture stays bright between the bands.
namespace Complete {
inline constexpr Band kHeader{200, 330};
inline constexpr TextPlace kTitle{kTop, {0, -70}, {1000, 110}, 84};
inline constexpr Place kCoinIcon{kTop, {-110, -180}, {64, 64}};
inline constexpr TextPlace kEarned{kTop, {60, -180}, {240, 90}, 64};
inline constexpr TextPlace kCompliment{kTop, {0, -278}, {1000, 70}, 48};
inline constexpr Band kFooter{0, 250};
// Side by side in the footer band: keeping the picture, then going on.
inline constexpr TextPlace kSave{kBottom, {-255, 125}, {440, 150}, 48};
inline constexpr TextPlace kNext{kBottom, {255, 125}, {440, 150}, kButtonFont};
// Beside the coins earned, where the device has a share sheet.
inline constexpr TextPlace kShare{kTop, {390, -180}, {230, 90}, 40};
}  // namespace Complete

namespace Failed {
inline constexpr Band kHeader{200, 200};
inline constexpr TextPlace kTitle{kTop, {0, -100}, {1000, 130}, 96};
inline constexpr Band kFooter{0, 250};
inline constexpr TextPlace kRetry{kBottom, {0, 125}, kButtonSize, kButtonFont};
}  // namespace Failed

// A box's labels, in world units over the box.
namespace BoxLabel {
// Over the far half of the box, high enough that the character standing in
// the box (on its near side) shows below them.
inline constexpr Vector3 kCanvas{0, 2.2f, 0.8f};
inline constexpr Place kBorder{kCentre, {0, 0}, {1.7f, 1.7f}};
inline constexpr Place kPlate{kCentre, {0, 0}, {1.45f, 1.45f}};
inline constexpr TextPlace kNumber{kCentre, {0, 0.17f}, {1.2f, 0.7f}, 0.7f};
inline constexpr TextPlace kPercent{kCentre, {0, -0.4f}, {1.2f, 0.44f}, 0.4f};
inline constexpr Place kLock{kCentre, {1.2f, 0.55f}, {0.6f, 0.6f}};
}  // namespace BoxLabel

// The colour-vision mark over the carried stack, in the ball's own units.
namespace BallShape {
inline constexpr Vector3 kCanvas{0, 1.2f, 0};  // just above the ball
inline constexpr TextPlace kPlate{kCentre, {0, 0}, {0.9f, 0.9f}, 0.62f};
}  // namespace BallShape

}  // namespace bq::UiLayout
