#pragma once
// UI model: the data the game's interface is made of; the front end draws it.
//
// Units. A screen-space canvas (ScreenSpaceOverlay) works in reference pixels
// of a 1080x1920 portrait screen, scaled to the real screen by matching its
// width (matchWidthOrHeight 0; 1 matches the height). The canvas places its own
// transform at the screen centre with scale scaleFactor(), so the world
// position of any element under it IS its position in screen pixels (x right,
// y up, origin bottom left, z 0). A world-space canvas works in scene units
// wherever its transform puts it.
//
// Layout. A RectTransform sits beside the object's Transform and says where
// the element goes relative to its parent's rectangle (anchors, pivot, size,
// anchored position). ApplyLayout reconciles the two views:
//  - an edited anchoredPosition moves the transform;
//  - a transform moved by other code (tweens, SetPosition, SetParent) keeps
//    its place, and anchoredPosition is read back from it;
//  - otherwise anchors, pivot, sizes and the screen size place the element.
// Layout runs when a RectTransform wakes, for screen-space canvases every
// frame at the input step (before Update), for the elements read through this
// header (GetScreenRect, UIRaycast), and in Canvas::ForceUpdateCanvases, which
// the painter calls before drawing. Until then a field edit has not reached
// the transform: call ApplyLayout, or use SetAnchoredPosition, when the same
// frame reads the transform back. A new screen-space canvas is first placed at
// the next input step or layout call, not when it wakes.
//
// Draw order: depth first through a canvas, later siblings on top; canvases
// by sortingOrder, screen-space ones over world-space ones.
//
// Pointer clicks: a press and a release of the primary pointer over the same
// Button on a screen-space canvas (the nearest one at or above the topmost
// hit) clicks it, at the input step of the frame that sees the release.
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "platform/events.h"
#include "platform/math.h"
#include "platform/object.h"
#include "platform/scene.h"

namespace bq {

class Camera;
namespace detail {
struct UIAccess;
}

// ---------------------------------------------------------------------------
enum class RenderMode { ScreenSpaceOverlay, WorldSpace };

class Canvas final : public Component {
 public:
  using RenderMode = bq::RenderMode;

  RenderMode renderMode = RenderMode::ScreenSpaceOverlay;
  Vector2 referenceResolution{1080, 1920};
  float matchWidthOrHeight = 0;  // 0 match width, 1 match height, between: blend (log scale)
  // true: the reference rectangle always fits the screen whole (the smaller
  // of the width and height scales), and matchWidthOrHeight is not used.
  bool expand = false;
  int sortingOrder = 0;          // higher draws on top, among canvases of the same mode
  bool receivesRaycasts = true;  // false: UIRaycast ignores this canvas (and skips its cost)
  Ref<Camera> worldCamera;       // world-space raycasts; none: the main camera

  // Screen pixels per canvas unit: from the screen size for a screen-space
  // canvas, 1 for a world-space one.
  float scaleFactor() const;
  // The canvas rectangle's size in canvas units (reference pixels for screen space).
  Vector2 size() const;
  // True unless another canvas sits above it; a nested canvas is laid out,
  // drawn and raycast as part of its root.
  bool isRootCanvas() const;
  // Places the canvas (screen space) and every rectangle under it, parents first.
  void ApplyLayout();

  // Lays out every root canvas of the current engine; with includeWorldSpace
  // false only the screen-space ones (about 0.5 ms for 4,096 bead labels
  // otherwise, so a painter whose world-space layouts do not change each
  // frame passes false).
  static void ForceUpdateCanvases(bool includeWorldSpace = true);
  // Root canvases alive in the current engine, in the order they woke.
  static std::vector<Canvas*> All();

  void Awake() override;
};

// The width of one line of `text` in the interface's font as the front ends
// draw it (DejaVu Sans Bold, sized by its line height) at `fontSize`, in the
// same units; a character outside ASCII counts as a wide letter.
float TextWidth(std::string_view text, float fontSize);

// The root canvas above (or on) the object, or none.
Canvas* RootCanvasOf(const GameObject& g);
// Screen pixels per reference pixel at the object: its root canvas's
// scaleFactor, or the screen-space rule when it is under no canvas.
float CanvasScaleOf(const GameObject& g);

// ---------------------------------------------------------------------------
// Where an element lies on the screen, in pixels (y up).
struct ScreenRect {
  Rect bounds;                     // axis-aligned bounds of the corners
  Vector2 center;                  // the rectangle's centre (not its pivot)
  std::array<Vector2, 4> corners;  // bottom left, top left, top right, bottom right
  bool valid = false;              // false when behind the camera, or no camera for world space
};

// On the object of a screen-space root canvas the canvas drives it: its
// rectangle is the canvas's and its fields are not used.
class RectTransform final : public Component {
 public:
  Vector2 anchorMin{0.5f, 0.5f};  // fractions of the parent's rectangle
  Vector2 anchorMax{0.5f, 0.5f};
  Vector2 pivot{0.5f, 0.5f};      // fraction of this rectangle placed at the anchored position
  Vector2 sizeDelta{100, 100};    // size beyond what the anchors span, in canvas units
  // The pivot's offset from the anchor reference point, in canvas units, as of
  // the last layout.
  Vector2 anchoredPosition{};

  // Sets anchoredPosition and moves the transform there now (local z is kept),
  // even if other code moved the transform since the last layout.
  void SetAnchoredPosition(Vector2 p);
  // This rectangle in its own local units, relative to the pivot.
  Rect rect() const;
  // The parent's rectangle in the parent's local units (the canvas's for a
  // direct child of a canvas; empty at the origin when there is no parent rectangle).
  Rect parentRect() const;
  // Places the root canvas, then reconciles this element with its transform
  // (see the top of this header).
  void ApplyLayout();
  // Corners in world space: bottom left, top left, top right, bottom right.
  std::array<Vector3, 4> GetWorldCorners() const;
  // Lays out this element and its parents, then projects it to the screen
  // (through the main camera, or the canvas's worldCamera, for world space).
  ScreenRect GetScreenRect();

  void Awake() override;

 private:
  friend class Canvas;
  friend class Slider;
  friend struct detail::UIAccess;
  Vector2 AnchorReference() const;
  bool DrivenByCanvas() const;
  void Place(bool fieldWins);
  // What the last layout left, to tell which side changed since.
  Vector2 lastAnchored_{};
  Vector2 lastLocal_{};
  Vector2 lastRef_{};
  Handle lastParent_{};
  bool placed_ = false;
};

// ---------------------------------------------------------------------------
// Alpha and input switches over a subtree. Effective values multiply (alpha)
// or combine with AND (the flags) through every enabled group on the object
// and its parents.
class CanvasGroup final : public Component {
 public:
  float alpha = 1;
  bool interactable = true;
  bool blocksRaycasts = true;

  static float EffectiveAlpha(const GameObject& g);
  static bool EffectiveInteractable(const GameObject& g);
  static bool EffectiveBlocksRaycasts(const GameObject& g);
};

// A drawn element: something the raycast can hit.
class Graphic : public Component {
 public:
  Color color = Color::white();
  bool raycastTarget = true;
  // color with its alpha multiplied by the groups' effective alpha.
  Color drawColor() const;
};

enum class TextAnchor {
  UpperLeft, UpperCenter, UpperRight,
  MiddleLeft, MiddleCenter, MiddleRight,
  LowerLeft, LowerCenter, LowerRight
};

// A text label. fontSize is in canvas units.
class Text : public Graphic {
 public:
  std::string text;
  float fontSize = 36;
  TextAnchor alignment = TextAnchor::MiddleCenter;
};

// Horizontal fills from the left; Radial360 sweeps clockwise from the bottom.
enum class FillMethod { None, Horizontal, Radial360 };

// A picture, tinted by color; with a fill method, only part of it shows.
class Image : public Graphic {
 public:
  using FillMethod = bq::FillMethod;

  std::string sprite;  // a name the front end knows; empty: a plain rectangle
  FillMethod fillMethod = FillMethod::None;
  float fillAmount = 1;  // 0..1; values outside are drawn clamped
  // For a sprite "atlas:<name>" (image_atlas.h): the part of the atlas shown, in fractions of
  // its size from its top left.
  Rect uvRect{0, 0, 1, 1};

  // Sets fillAmount clamped to 0..1.
  void SetFillAmount(float v) { fillAmount = Mathf::Clamp01(v); }
  // fillAmount clamped to 0..1: the part drawn.
  float fillFraction() const { return Mathf::Clamp01(fillAmount); }
};

// A left-to-right bar. The value is always within [minValue, maxValue]; the
// fill rectangle's right anchor and the handle's anchors follow it.
class Slider final : public Component {
 public:
  float minValue = 0;
  float maxValue = 1;
  bool interactable = true;
  Ref<RectTransform> fillRect;
  Ref<RectTransform> handleRect;

  float value() const;
  // Clamped into [minValue, maxValue].
  void SetValue(float v);
  // The value as a fraction 0..1 of the range (0 for an empty range).
  float normalizedValue() const;
  // Moves fill and handle to the value (SetValue and ApplyLayout call it).
  void UpdateVisuals();

 private:
  float value_ = 0;
};

class Button : public Component {
 public:
  bool interactable = true;
  Event<> onClick;

  // Own flag, enabled on an active object, and every canvas group above interactable.
  bool IsInteractable() const;
  // Raises onClick when interactable; does nothing otherwise.
  void Click();
};

// ---------------------------------------------------------------------------
// The objects of the graphics under a screen point (pixels, y up), topmost
// first: graphics with raycastTarget, enabled, on active objects under a
// canvas that receives raycasts, whose group chain blocks raycasts. Pointers
// are valid until objects are destroyed (end of frame).
std::vector<GameObject*> UIRaycast(Vector2 screenPos);

// Whether this frame's pointer release clicked a button: the release was the
// button's, even when its click has since hidden the button.
bool ButtonClickedThisFrame();

}  // namespace bq
