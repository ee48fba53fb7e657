#include "stage/stage.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "stage/bead_scale.h"
#include "stage/label_layout.h"
#include "stage/layout.h"
#include "stage/legibility.h"
#include "stage/ui_layout.h"
#include "game/game_manager.h"
#include "motion/infinity_control.h"
#include "motion/racer_camera.h"
#include "picture/beed.h"
#include "picture/box.h"
#include "picture/group.h"
#include "picture/level.h"
#include "platform/engine.h"
#include "platform/input.h"
#include "platform/physics.h"
#include "platform/render.h"
#include "platform/ui.h"

namespace bq {

namespace {
constexpr float kCharacterRadius = 0.4f;
constexpr float kCharacterHeight = 1.8f;
// A box grows by a fifth while the character stands in it (its label does not).
constexpr float kGrownBox = 1.2f;
// How fast a change of screen moves the camera (per second).
constexpr float kSettleRate = 5;
// The rig's move to the end view (the level end asks for 0.5 s).
constexpr float kEndSeconds = 0.5f;

// A zone's footprint on the ground from its box collider, turned as the zone is.
void Footprint(const Transform& zone, Vector3& lo, Vector3& hi) {
  const BoxCollider* c = zone.gameObject().GetComponent<BoxCollider>();
  Vector3 centre = zone.TransformPoint(c ? c->center : Vector3{});
  Vector3 half = (c ? c->size : Vector3::one()) * 0.5f;
  const Vector3 r = zone.right(), f = zone.forward();
  const float hx = std::abs(r.x) * half.x + std::abs(f.x) * half.z, hz = std::abs(r.z) * half.x + std::abs(f.z) * half.z;
  lo = {centre.x - hx, 0, centre.z - hz};
  hi = {centre.x + hx, 0, centre.z + hz};
}

// Pixels from the bottom of a screen `screenHeight` high to the lower edge of
// a rectangle anchored at the top of a full-screen parent, or to the upper
// edge of one anchored at the bottom; read from its fields, so hidden screens
// count too.
float LowerEdge(const RectTransform& rt, int screenHeight) {
  float s = CanvasScaleOf(rt.gameObject());
  return static_cast<float>(screenHeight) + s * (rt.anchoredPosition.y - rt.pivot.y * rt.sizeDelta.y);
}
float UpperEdge(const RectTransform& rt) {
  float s = CanvasScaleOf(rt.gameObject());
  return s * (rt.anchoredPosition.y + (1 - rt.pivot.y) * rt.sizeDelta.y);
}

Vector3 Flat(Vector3 v) { return {v.x, 0, v.z}; }
}  // namespace

void Stage::Awake() {
  MeasurePicture();
  Arrange(engine().screen.width > engine().screen.height);
  startCoins_ = GameManager::PlayerData().coins;
  if (complimentTxt) {
    Level* level = GameManager::Level();
    complimentTxt->text = Compliment(GameManager::PlayerData().level, level ? level->gameObject().name.str() : std::string());
  }
  Frame(0);
}

void Stage::Arrange(bool sideBySide) {
  sideBySide_ = sideBySide;
  lane_ = Layout::kLane;
  ShapePictureZone();
  ArrangeBoxes();
  if (walls_) Destroy(walls_.get());
  BuildWalls();
  // The character starts in the open lane, and the rig with it.
  const Vector3 start = sideBySide_ ? lane_ : Layout::kCharacterStart;
  if (character) character->SetPosition(start);
  if (rig) {
    rig->transform().SetPosition(start);
    rig->navigLimited = true;
    rig->minLimit = groundMin + Vector3{kCharacterRadius, 0, kCharacterRadius};
    rig->maxLimit = groundMax - Vector3{kCharacterRadius, 0, kCharacterRadius};
  }
}

void Stage::MeasurePicture() {
  // The picture's beads, for the end view.
  pictureMin_ = pictureMax_ = Layout::kPictureCentre;
  bool any = false;
  if (Level* level = GameManager::Level(); level && level->beedsRoot) {
    Transform& root = *level->beedsRoot;
    float pitch = root.lossyScale().x;
    for (int g = 0; g < root.childCount(); ++g)
      for (int b = 0; b < root.GetChild(g).childCount(); ++b) {
        Vector3 p = root.GetChild(g).GetChild(b).position();
        if (!any) pictureMin_ = pictureMax_ = p, any = true;
        pictureMin_ = Vector3::Min(pictureMin_, p), pictureMax_ = Vector3::Max(pictureMax_, p);
      }
    Vector3 pad{pitch * 0.6f, 0, pitch * 0.6f};
    pictureMin_ = pictureMin_ - pad, pictureMax_ = pictureMax_ + pad;
  }
  // The board under the beads, chosen against this picture's colours.
  std::vector<Color> palette;
  if (Level* level = GameManager::Level())
    for (const auto& g : level->orderedGroup)
      if (g) palette.push_back(g->color);
  const Color board = Legibility::BoardColour(palette);
  Legibility::SetBoard(board);
  if (pictureZone)
    if (Transform* mat = pictureZone->Find("Mat"))
      if (auto* r = mat->gameObject().GetComponent<MeshRenderer>()) r->material.color = board;
  numbers_.clear();
  if (Level* level = GameManager::Level())
    for (const Ref<Beed>& b : level->beeds) {
      if (!b || !b->numberInstance) continue;
      Transform& label = b->numberInstance->transform();
      const Transform* disc = label.Find("Disc");
      const Transform* number = label.Find("Number");
      const Text* text = number ? number->gameObject().GetComponent<Text>() : nullptr;
      const RectTransform* rect = disc ? disc->gameObject().GetComponent<RectTransform>() : nullptr;
      if (!text || !rect) continue;
      const float units = label.lossyScale().y;
      numbers_.push_back({disc->position(), text->fontSize * units, rect->sizeDelta.x * units,
                          LabelLayout::kDigitWidth * static_cast<float>(std::max<size_t>(text->text.size(), 1))});
    }
  // The picture area as wide as the picture (its depth, and so the place to
  // stand and throw, stays).
  if (any && pictureZone)
    if (auto* zone = pictureZone->gameObject().GetComponent<BoxCollider>()) {
      if (builtZoneWidth_ <= 0) builtZoneWidth_ = zone->size.x;
      float width = std::clamp(pictureMax_.x - pictureMin_.x + 1.6f, 8.0f, builtZoneWidth_);
      zone->size.x = width;
      if (Transform* mat = pictureZone->Find("Mat")) {
        Vector3 s = mat->localScale();
        mat->SetLocalScale({width, s.y, s.z});
      }
    }
}

void Stage::ArrangeBoxes() {
  std::vector<Box*> used;
  for (auto& b : boxes)
    if (b && b->gameObject().activeSelf()) used.push_back(b.get());
  const int n = static_cast<int>(used.size());
  if (!sideBySide_ || !pictureZone) {
    for (int i = 0; i < n; ++i) used[static_cast<size_t>(i)]->transform().SetPosition(Layout::BoxCentre(i, n));
    if (bin) bin->SetPosition(Layout::kBinCentre), bin->SetRotation(Quaternion::identity());
    return;
  }
  // In a column the bin stands turned, its long side down the column: no wider than a box.
  if (bin) bin->SetRotation(Quaternion::Euler(0, 90, 0));
  Vector3 lo, hi;
  Footprint(*pictureZone, lo, hi);
  const float midZ = (lo.z + hi.z) * 0.5f;
  lane_ = {hi.x + Layout::kLaneWidth * 0.5f, 0, midZ};
  auto place = [&](int rows) {
    for (int i = 0; i < n; ++i)
      used[static_cast<size_t>(i)]->transform().SetPosition(Layout::BoxCentreBeside(i, n, rows, lane_.x, midZ));
    if (bin) bin->SetPosition(Layout::BinCentreBeside(n, rows, lane_.x, midZ));
  };
  // Of the columns the boxes can stand in, the one that shows the picture largest while playing:
  // a wide picture wants the boxes in fewer, longer columns, a deep one in more, shorter ones.
  int bestRows = 1;
  float best = -1;
  for (int rows = 1; rows <= n + 1; ++rows) {
    place(rows);
    const float share = PictureShareWhilePlaying();
    if (share > best + 1e-4f) best = share, bestRows = rows;
  }
  place(bestRows);
}

float Stage::PictureShareWhilePlaying() {
  if (!Ground(groundMin, groundMax)) return 0;
  const int W = std::max(engine().screen.width, 1), H = std::max(engine().screen.height, 1);
  const float aspect = static_cast<float>(W) / static_cast<float>(H);
  Framing::Window w{sideMargin, 1 - sideMargin, bandGap, 1 - bandGap};
  if (hudBar) w.top = LowerEdge(*hudBar, H) / static_cast<float>(H) - bandGap;
  const Vector3 reach{kCharacterRadius, 0, kCharacterRadius};
  std::vector<Vector3> play = PlayPoints();
  Framing::AddSlack(play, (groundMin + reach - Anchor()) * FollowShare(), (groundMax - reach - Anchor()) * FollowShare());
  const Vector3 eye = Framing::Fit(play, PlayPitch(), fov, aspect, w);
  const Quaternion toCamera = Quaternion::Inverse(Framing::Tilt(PlayPitch()));
  const float tanHalf = std::tan(fov * 0.5f * Mathf::Deg2Rad);
  float lo = 1e9f, hi = -1e9f;
  for (Vector3 p : PicturePoints()) {
    Vector3 q = toCamera * (p - eye);
    if (q.z <= 0) return 0;
    const float y = q.y / (q.z * tanHalf);
    lo = std::min(lo, y), hi = std::max(hi, y);
  }
  return (hi - lo) * 0.5f;
}

void Stage::ShapePictureZone() {
  if (!pictureZone) return;
  auto* zone = pictureZone->gameObject().GetComponent<BoxCollider>();
  Transform* point = pictureZone->childCount() > 0 ? &pictureZone->GetChild(0) : nullptr;
  Transform* mat = pictureZone->Find("Mat");
  if (!zone) return;
  if (!zoneKept_) {
    zoneKept_ = true;
    zoneAt_ = pictureZone->position(), zoneSize_ = zone->size;
    if (point) pointAt_ = point->localPosition();
  }
  Vector3 at = zoneAt_, size = zoneSize_, standAt = pointAt_;
  if (sideBySide_) {
    // As deep as the picture (the ground, and so the framing, no deeper than it needs), and the
    // place to stand and throw on the side the boxes are, where the character comes in.
    size.z = std::clamp(pictureMax_.z - pictureMin_.z + 1.6f, 8.0f, zoneSize_.z);
    at.z = (pictureMin_.z + pictureMax_.z) * 0.5f;
    // Nobody comes in from the far side, so the mat ends close to the picture there.
    size.x = std::clamp(pictureMax_.x - pictureMin_.x + 1.0f, 8.0f, zoneSize_.x);
    at.x += (zoneSize_.x - size.x) * 0.5f;
    standAt = {size.x * 0.5f - 0.9f, 0, 0};
  }
  pictureZone->SetPosition(at);
  zone->size = size;
  if (point) point->SetLocalPosition(standAt);
  if (mat) {
    Vector3 s = mat->localScale();
    mat->SetLocalScale({size.x, s.y, size.z});
  }
}

bool Stage::Ground(Vector3& lo, Vector3& hi) const {
  bool any = false;
  auto add = [&](const Transform* zone) {
    if (!zone || !zone->gameObject().activeInHierarchy()) return;
    Vector3 a, b;
    Footprint(*zone, a, b);
    lo = any ? Vector3::Min(lo, a) : a;
    hi = any ? Vector3::Max(hi, b) : b;
    any = true;
  };
  add(pictureZone.get());
  add(bin.get());
  for (auto& b : boxes)
    if (b) add(&b->transform());
  if (!any) return false;
  const Vector3 border{Layout::kBorder, 0, Layout::kBorder};
  lo = lo - border, hi = hi + border;
  // Beside the boxes, the picture's far side has nothing to walk round: the mat's edge is the wall.
  if (sideBySide_) lo.x += Layout::kBorder;
  return true;
}

void Stage::BuildWalls() {
  if (!Ground(groundMin, groundMax)) return;
  GameObject& walls = GameObject::Create("Walls", nullptr);
  walls_ = &walls;
  const Vector3 size = groundMax - groundMin, mid = (groundMin + groundMax) * 0.5f;
  const float t = wallThickness, h = wallHeight;
  struct Side {
    Vector3 centre, size;
  } sides[] = {
      {{groundMin.x - t / 2, h / 2, mid.z}, {t, h, size.z + 2 * t}},
      {{groundMax.x + t / 2, h / 2, mid.z}, {t, h, size.z + 2 * t}},
      {{mid.x, h / 2, groundMin.z - t / 2}, {size.x + 2 * t, h, t}},
      {{mid.x, h / 2, groundMax.z + t / 2}, {size.x + 2 * t, h, t}},
  };
  for (const Side& s : sides) {
    GameObject& w = GameObject::Create("Wall", &walls.transform());
    w.transform().SetPosition(s.centre);
    w.AddComponent<BoxCollider>().size = s.size;
  }
}

void Stage::FixedUpdate() { StopAtLevelEnd(); }

bool Stage::OnPicture() const {
  if (!character || !pictureZone || !pictureZone->gameObject().activeInHierarchy()) return false;
  Vector3 lo, hi;
  Footprint(*pictureZone, lo, hi);
  const Vector3 at = character->position();
  return at.x >= lo.x && at.x <= hi.x && at.z >= lo.z && at.z <= hi.z;
}

void Stage::Zoom(float factor) {
  if (factor > 0 && std::isfinite(factor)) zoom_ = std::clamp(zoom_ * factor, 1.0f, std::max(zoomMax, 1.0f));
}

void Stage::Update() {
  if (ended_ || GameManager::status() != GameManager::Status::STARTED) {
    zoom_ = 1;
    lastTapAt_ = -10;
    return;
  }
  Zoom(Input::zoomDelta());
  if (Input::GetKeyDown('0')) ResetZoom();
  // A double tap (two quick taps close together) goes back to the framing.
  const Vector3 p3 = Input::mousePosition();
  const Vector2 at{p3.x, p3.y};
  const float now = Time::unscaledTime();
  const float near = 0.05f * static_cast<float>(std::max(engine().screen.width, engine().screen.height));
  if (Input::GetMouseButtonDown(0)) pressAt_ = now, pressPoint_ = at;
  if (Input::GetMouseButtonUp(0)) {
    const bool tap = now - pressAt_ < 0.3f && (at - pressPoint_).magnitude() < near;
    if (tap && now - lastTapAt_ < 0.45f && (at - lastTapPoint_).magnitude() < 2 * near) {
      ResetZoom();
      lastTapAt_ = -10;
    } else {
      lastTapAt_ = tap ? now : -10;
      lastTapPoint_ = at;
    }
  }
}

Vector3 Stage::Nearer(Vector3 eye, float pitch, float m) const {
  const Vector3 f = Framing::Tilt(pitch) * Vector3::forward();
  if (m <= 1.0001f || f.y > -1e-3f) return eye;
  // Along the view's axis to the ground, then that far over m, around a centre moved toward the
  // character by as much as the view shrinks: at the picture's edge the edge stays in view.
  const float t = -eye.y / f.y;
  const Vector3 centre = eye + f * t;
  const Vector3 focus = character ? Flat(character->position()) : centre;
  return centre + (focus - centre) * (1 - 1 / m) - f * (t / m);
}

float Stage::SmallestDigit(Vector3 eye, float pitch) const {
  const Engine::ScreenSize& screen = engine().screen;
  const float W = static_cast<float>(std::max(screen.width, 1)), H = static_cast<float>(std::max(screen.height, 1));
  const Quaternion q = Framing::Tilt(pitch);
  const Vector3 r = q * Vector3::right(), u = q * Vector3::up(), f = q * Vector3::forward();
  const float tv = std::tan(fov * 0.5f * Mathf::Deg2Rad), th = tv * W / H;
  const Framing::Window w = FreeWindow();
  float smallest = 0;
  for (const BeadNumber& n : numbers_) {
    const Vector3 d = n.at - eye;
    const float z = Vector3::Dot(d, f);
    if (z <= 0) continue;
    const float sx = (Vector3::Dot(d, r) / (z * th) + 1) * 0.5f, sy = (Vector3::Dot(d, u) / (z * tv) + 1) * 0.5f;
    if (sx < w.left || sx > w.right || sy < w.bottom || sy > w.top) continue;
    const float px = LabelLayout::BeadTextSize(H * 0.5f / (tv * z), n.font, n.width, n.disc, H) * LabelLayout::kDigitHeight;
    smallest = smallest > 0 ? std::min(smallest, px) : px;
  }
  return smallest;
}

Vector3 Stage::CloseUpEye(float& pitch) const {
  const Engine::ScreenSize& screen = engine().screen;
  const float aspect = static_cast<float>(std::max(screen.width, 1)) / static_cast<float>(std::max(screen.height, 1));
  pitch = std::max(closePitch, PlayPitch());
  std::vector<Vector3> points = PicturePoints();
  if (character) {
    const Vector3 feet = Flat(character->position());
    Framing::AddBox(points, feet - Vector3{kCharacterRadius, 0, kCharacterRadius},
                    feet + Vector3{kCharacterRadius, kCharacterHeight, kCharacterRadius});
  }
  const Vector3 eye = Framing::Fit(points, pitch, fov, aspect, FreeWindow());
  // Nearer until the smallest digit in view reads (the view then shows part of the picture).
  float m = 1;
  for (int i = 0; i < 4 && m < zoomMax; ++i) {
    const float digit = SmallestDigit(Nearer(eye, pitch, m), pitch);
    if (digit <= 0 || digit >= closeDigitPixels) break;
    m = std::min(m * closeDigitPixels / digit * 1.02f, zoomMax);
  }
  return Nearer(eye, pitch, m);
}

void Stage::FadeLabels(float dt) {
  const Vector3 at = character ? character->position() : Vector3{1e9f, 0, 1e9f};
  for (auto& b : boxes) {
    if (!b || !b->gameObject().activeInHierarchy() || !b->numberTxt) continue;
    Transform* canvas = b->numberTxt->transform().parent();
    auto* group = canvas ? canvas->gameObject().GetComponent<CanvasGroup>() : nullptr;
    if (!group) continue;
    Vector3 lo, hi;
    Footprint(b->transform(), lo, hi);
    const bool inside = at.x >= lo.x && at.x <= hi.x && at.z >= lo.z && at.z <= hi.z;
    // At the end the labels go: the finish's bands and buttons have nothing between them.
    const float goal = ended_ ? 0.0f : inside ? labelFadeAlpha : 1.0f;
    const float step = labelFadeRate * std::max(dt, 0.0f);
    group->alpha = goal < group->alpha ? std::max(goal, group->alpha - step) : std::min(goal, group->alpha + step);
  }
}

void Stage::StopAtLevelEnd() {
  // The level has ended once the character's control routine is stopped: from
  // then on it stands still, whatever the stick was doing.
  if (!character) return;
  auto* ic = character->gameObject().GetComponent<InfinityControl>();
  if (!ic || ic->controlCor().running()) return;
  ic->mode = InfinityControl::Mode::Transform;
  if (auto* rb = character->gameObject().GetComponent<Rigidbody>()) {
    rb->SetVelocity(Vector3::zero());
    if (!rb->isKinematic()) rb->SetIsKinematic(true);
  }
  stopped_ = true;
}

std::vector<Vector3> Stage::PlayPoints() const {
  std::vector<BoxPlace> placed;
  for (auto& b : boxes)
    if (b && b->gameObject().activeInHierarchy()) placed.push_back({b.get(), {}, 0});
  Vector3 a, b;
  const bool picture = pictureZone && pictureZone->gameObject().activeInHierarchy();
  if (picture) Footprint(*pictureZone, a, b);
  return PlayPointsOf(placed, picture ? &a : nullptr, &b, groundMin, groundMax);
}

std::vector<Vector3> Stage::PlayPointsOf(const std::vector<BoxPlace>& placed, const Vector3* pictureLo,
                                         const Vector3* pictureHi, Vector3 lo, Vector3 hi) const {
  std::vector<Vector3> pts;
  auto zone = [&](const Transform* z, float top, Vector3 shift) {
    if (!z || !z->gameObject().activeInHierarchy()) return;
    Vector3 a, b;
    Footprint(*z, a, b);
    Framing::AddBox(pts, a + shift, b + shift + Vector3{0, top, 0});
  };
  if (pictureLo) Framing::AddBox(pts, *pictureLo, *pictureHi + Vector3{0, 0.4f, 0});
  zone(bin.get(), 1.0f, {});
  // A box label is drawn facing the screen around its canvas's point, enlarged as the renderer
  // enlarges it: its edges lie along the camera's right and up.
  const Quaternion tilt = Framing::Tilt(PlayPitch());
  const Vector3 right = tilt * Vector3::right(), up = tilt * Vector3::up();
  // The boosts are those of the framing's view: nearer (the close-up, the player's zoom) a label
  // needs less, and the framing must not move with it.
  boosts_.resize(boxes.size(), 1.0f);
  for (const BoxPlace& p : placed) {
    zone(&p.box->transform(), 0.7f * kGrownBox, p.shift);  // its body, grown
    namespace L = UiLayout::BoxLabel;
    float k = p.boost;
    if (k <= 0) {
      const auto at = std::find_if(boxes.begin(), boxes.end(), [&](const Ref<Box>& b) { return b.get() == p.box; });
      const size_t i = static_cast<size_t>(at - boxes.begin());
      if (i < boosts_.size() && closeness_ <= 0 && zoom_ <= 1) boosts_[i] = LabelBoost(*p.box);
      k = i < boosts_.size() ? boosts_[i] : LabelBoost(*p.box);
    }
    const Vector3 at = p.box->transform().TransformPoint(L::kCanvas) + p.shift;
    const float half = L::kBorder.size.x * 0.5f * k, lock = (L::kLock.pos.x + L::kLock.size.x * 0.5f) * k;
    for (float x : {-half, std::max(half, lock)})
      for (float y : {-half, half}) pts.push_back(at + right * x + up * y);
  }
  // The walled ground, with the character's head where it stands farthest.
  Framing::AddBox(pts, lo, hi);
  Framing::AddBox(pts, {lo.x, kCharacterHeight, hi.z}, {hi.x, kCharacterHeight, hi.z});
  return pts;
}

std::vector<Vector3> Stage::PicturePoints() const {
  std::vector<Vector3> pts;
  Framing::AddBox(pts, Flat(pictureMin_), Flat(pictureMax_) + Vector3{0, 0.4f, 0});
  return pts;
}

Framing::Window Stage::FreeWindow() const {
  const int height = engine().screen.height;
  const float H = static_cast<float>(std::max(height, 1));
  Framing::Window w{sideMargin, 1 - sideMargin, bandGap, 1 - bandGap};
  auto below = [&](const RectTransform* top, const RectTransform* bottom) {
    if (top) w.top = LowerEdge(*top, height) / H - bandGap;
    if (bottom) w.bottom = UpperEdge(*bottom) / H + bandGap;
  };
  bool menu = menuPanel && menuPanel->activeInHierarchy();
  bool finish = ended_ || (finishPanel && finishPanel->activeInHierarchy());
  if (menu) below(menuHeader.get(), menuFooter.get());
  else if (finish) below(finishHeader.get(), finishFooter.get());
  else below(hudBar.get(), nullptr);
  return w;
}

void Stage::LateUpdate() {
  // The level may have ended since the last physics step: the end view's move starts this frame,
  // and the framing must not pull the camera back for a frame first.
  StopAtLevelEnd();
  Frame(Time::deltaTime());
  ShowFinish();
}

void Stage::Frame(float dt) {
  if (!camera || !rig || !mount) return;
  const Engine::ScreenSize& screen = engine().screen;
  const int W = std::max(screen.width, 1), H = std::max(screen.height, 1);
  const float aspect = static_cast<float>(W) / static_cast<float>(H);
  const bool resized = W != lastWidth_ || H != lastHeight_;
  lastWidth_ = W, lastHeight_ = H;
  // The screen's shape known at last (a front end gives its size at its first frame), or turned
  // between portrait and landscape on the menu, before anything has moved: the boxes go beside
  // the picture or back under it. Once playing, the arrangement stays for the level.
  const bool still = !shapeSeen_ || GameManager::status() == GameManager::Status::NOT_STARTED;
  if (resized && (W > H) != sideBySide_ && !ended_ && still) Arrange(W > H);
  if (dt > 0) shapeSeen_ = true;
  // At the level's end the mount takes back the share of the rig's travel it
  // showed, over the rig's move to the end view, so the end view depends on
  // the screen alone.
  if (stopped_ && !ended_) ended_ = true, endShare_ = FollowShare();
  if (ended_) endShare_ = std::max(0.0f, endShare_ - dt * FollowShare() / kEndSeconds);

  // The least important text yields when the play area would get too cramped.
  bool menu = menuPanel && menuPanel->activeInHierarchy();
  if (menu && menuHint && menuHeader) {
    auto* hintRect = menuHint->gameObject().GetComponent<RectTransform>();
    float hintHeight = hintRect ? hintRect->sizeDelta.y : 0;
    bool shown = menuHint->gameObject().activeSelf();
    Framing::Window w = FreeWindow();
    if (shown && w.top - w.bottom < 0.5f) {
      menuHint->gameObject().SetActive(false);
      menuHeader->sizeDelta.y -= hintHeight;
    } else if (!shown && w.top - w.bottom + hintHeight * CanvasScaleOf(menuHint->gameObject()) / float(H) >= 0.5f) {
      menuHint->gameObject().SetActive(true);
      menuHeader->sizeDelta.y += hintHeight;
    }
  }

  const Vector3 anchor = Anchor();
  const Vector3 rigAt = Flat(rig->transform().position());
  const float k = ended_ ? endShare_ : FollowShare();
  mount->SetLocalPosition((rigAt - anchor) * -(1 - k));
  FadeLabels(dt);

  std::vector<Vector3> play = PlayPoints();
  Framing::AddSlack(play, (rig->minLimit - anchor) * k, (rig->maxLimit - anchor) * k);
  const Vector3 playLocal = Framing::Fit(play, PlayPitch(), fov, aspect, FreeWindow()) - anchor;

  Framing::Window endWindow{sideMargin, 1 - sideMargin, bandGap, 1 - bandGap};
  if (finishHeader) endWindow.top = LowerEdge(*finishHeader, screen.height) / static_cast<float>(H) - bandGap;
  if (finishFooter) endWindow.bottom = UpperEdge(*finishFooter) / static_cast<float>(H) + bandGap;
  const Vector3 endLocal = Framing::Fit(PicturePoints(), endPitch, fov, aspect, endWindow) - anchor;

  for (auto& loc : rig->cameraLocations) {
    if (loc.cameraType == RacerCamera::CameraType::LAUNCH) loc = {loc.cameraType, playLocal, {PlayPitch(), 0, 0}, fov};
    if (loc.cameraType == RacerCamera::CameraType::END) loc = {loc.cameraType, endLocal, {endPitch, 0, 0}, fov};
  }

  // The coins fly toward the counter on the screen.
  if (coinCamTarget && cashTarget) {
    Vector2 at = cashTarget->GetScreenRect().center;
    Transform& ct = camera->transform();
    Vector3 world = camera->ScreenToWorldPoint({at.x, at.y, 12});
    coinCamTarget->SetLocalPosition(ct.InverseTransformPoint(world));
  }

  Transform& cam = camera->transform();
  if (ended_) {
    // The level's end moves the camera to the end view (the rig's own
    // switch); afterwards the view follows the screen's shape.
    if (rig->transition) return;
    cam.SetLocalPosition(endLocal);
    cam.SetLocalRotation(Framing::Tilt(endPitch));
    camera->fieldOfView = fov;
    return;
  }
  // The close-up eases in while the character stands on the picture and out when it leaves; the
  // player's zoom brings either view nearer.
  const bool close = GameManager::status() == GameManager::Status::STARTED && OnPicture();
  closeness_ = std::clamp(closeness_ + (close ? 1.0f : -1.0f) * closeRate * std::max(dt, 0.0f), 0.0f, 1.0f);
  const float c = closeness_ * closeness_ * (3 - 2 * closeness_);
  const Vector3 mountAt = mount->position();
  float pitch = PlayPitch();
  Vector3 goal = Nearer(mountAt + playLocal, pitch, zoom_);
  if (c > 0) {
    float closeAt = pitch;
    const Vector3 eye = Nearer(CloseUpEye(closeAt), closeAt, zoom_);
    goal = goal + (eye - goal) * c;
    pitch += (closeAt - pitch) * c;
  }
  const Vector3 goalLocal = goal - mountAt;
  Vector3 p = cam.localPosition();
  float blend = placed_ && !resized ? 1 - std::exp(-kSettleRate * dt) : 1;
  cam.SetLocalPosition(p + (goalLocal - p) * blend);
  cam.SetLocalRotation(Framing::Tilt(pitch));
  camera->fieldOfView = fov;
  placed_ = true;
}

void Stage::ShowFinish() {
  if (!earnedTxt || !finishPanel || !finishPanel->activeInHierarchy()) return;
  Level* level = GameManager::Level();
  float total = level ? level->totalBeeds() : 0;
  // The coins of this level as they are counted into the total: the number
  // rises with the counter and stops where the level's coins end.
  float earned = std::clamp(GameManager::PlayerData().coins - startCoins_, 0.0f, total);
  std::string text = std::to_string(static_cast<int>(std::lround(earned)));
  text.insert(text.begin(), '+');  // (operator+ on a literal trips a false -Wrestrict in g++ 12)
  earnedTxt->text = std::move(text);
}

bool Stage::CoinsSettled() const {
  Level* level = GameManager::Level();
  const float total = level ? level->totalBeeds() : 0;
  return GameManager::PlayerData().coins - startCoins_ >= total - 0.5f;
}

std::string Stage::Compliment(int level, const std::string& name) {
  static const char* const kWords[] = {"Lovely", "Beautiful", "Wonderful", "Splendid", "Brilliant", "Marvellous"};
  const char* word = kWords[static_cast<size_t>(std::max(level, 0)) % std::size(kWords)];
  return name.empty() ? std::string(word) + "!" : std::string(word) + " " + name + "!";
}

namespace {
std::string Describe(const char* what, Vector2 a, Vector2 b) {
  char line[160];
  std::snprintf(line, sizeof line, "%s spans (%.0f, %.0f)-(%.0f, %.0f)", what, a.x, a.y, b.x, b.y);
  return line;
}
}  // namespace

namespace {
// The ink of a line of text (digits and "%"), label units, around its middle.
Vector2 InkSize(const Text& t, float fontUnits) {
  float ems = 0;
  for (char c : t.text) ems += c == '%' ? 0.95f : LabelLayout::kDigitWidth;
  return {ems * fontUnits, LabelLayout::kDigitHeight * fontUnits};
}
bool Overlap(const Rect& a, const Rect& b) {
  const float px = 1.0f;
  return std::min(a.xMax(), b.xMax()) - std::max(a.xMin(), b.xMin()) > px &&
         std::min(a.yMax(), b.yMax()) - std::max(a.yMin(), b.yMin()) > px;
}
Rect Union(const Rect& a, const Rect& b) {
  float x0 = std::min(a.xMin(), b.xMin()), y0 = std::min(a.yMin(), b.yMin());
  return {x0, y0, std::max(a.xMax(), b.xMax()) - x0, std::max(a.yMax(), b.yMax()) - y0};
}
}  // namespace

bool Stage::LabelOnScreen(const Box& box, LabelView& view) const {
  const Transform* canvas = box.numberTxt ? box.numberTxt->transform().parent() : nullptr;
  if (!camera || !canvas || !box.percentTxt) return false;
  view.at = camera->WorldToScreenPoint(canvas->position());
  if (view.at.z <= 0) return false;
  // As the renderer sizes it: one scale for the whole label, set by its smallest text.
  const float H = static_cast<float>(engine().screen.height);
  view.ppu = H * 0.5f / (std::tan(camera->fieldOfView * 0.5f * Mathf::Deg2Rad) * view.at.z);
  view.units = canvas->lossyScale().y;
  float smallest = 0;
  for (const Text* t : {box.numberTxt.get(), box.percentTxt.get()})
    if (!t->text.empty()) smallest = smallest > 0 ? std::min(smallest, t->fontSize * view.units) : t->fontSize * view.units;
  view.scale = LabelLayout::LabelScale(view.ppu, smallest, H);
  return true;
}

float Stage::LabelBoost(const Box& box) const {
  LabelView view;
  return LabelOnScreen(box, view) ? view.scale / view.ppu : 1.0f;
}

void Stage::LabelProblems(std::vector<std::string>& out) const {
  const float H = static_cast<float>(engine().screen.height), W = static_cast<float>(engine().screen.width);
  struct Placed {
    int box;
    Rect number, label;
  };
  std::vector<Placed> placed;
  for (size_t i = 0; i < boxes.size(); ++i) {
    Box* box = boxes[i].get();
    LabelView view;
    if (!box || !box->gameObject().activeInHierarchy() || !LabelOnScreen(*box, view)) continue;
    const Transform* canvas = box->numberTxt->transform().parent();
    const Text* texts[] = {box->numberTxt.get(), box->percentTxt.get()};
    const Vector3 at = view.at;
    const float units = view.units, scale = view.scale;
    auto onScreen = [&](const GameObject& g, Vector2 size) {
      Vector3 p = g.transform().localPosition();
      return Rect{at.x + (p.x * units - size.x * 0.5f) * scale, at.y + (p.y * units - size.y * 0.5f) * scale,
                  size.x * scale, size.y * scale};
    };
    Rect ink[2];
    for (int k = 0; k < 2; ++k) ink[k] = onScreen(texts[k]->gameObject(), InkSize(*texts[k], texts[k]->fontSize * units));
    std::string name = "box " + std::to_string(i + 1) + "'s label";
    if (Overlap(ink[0], ink[1])) out.push_back(name + ": its number overlaps its fill");
    Rect whole = Union(ink[0], ink[1]);
    for (int c = 0; c < canvas->childCount(); ++c) {
      const GameObject& part = canvas->GetChild(c).gameObject();
      if (!part.activeSelf()) continue;
      if (auto* rt = part.GetComponent<RectTransform>()) whole = Union(whole, onScreen(part, rt->sizeDelta * units));
    }
    if (whole.xMin() < -1 || whole.xMax() > W + 1 || whole.yMin() < -1 || whole.yMax() > FreeWindow().top * H + bandGap * H + 1)
      out.push_back(Describe((name + " leaves the play area:").c_str(), {whole.xMin(), whole.yMin()}, {whole.xMax(), whole.yMax()}));
    placed.push_back({static_cast<int>(i) + 1, ink[0], whole});
  }
  for (size_t a = 0; a < placed.size(); ++a)
    for (size_t b = a + 1; b < placed.size(); ++b)
      if (Overlap(placed[a].label, placed[b].label))
        out.push_back("box " + std::to_string(placed[a].box) + "'s label overlaps box " + std::to_string(placed[b].box) + "'s");
  // The character standing at either spot of any box: no label covers it.
  for (size_t i = 0; i < boxes.size(); ++i) {
    Box* box = boxes[i].get();
    if (!box || !box->gameObject().activeInHierarchy()) continue;
    for (const Transform* spot : {box->spot1.get(), box->spot2.get()}) {
      if (!spot) continue;
      Vector3 feet = spot->position();
      std::vector<Vector3> corners;
      Framing::AddBox(corners, {feet.x - kCharacterRadius, 0, feet.z - kCharacterRadius},
                      {feet.x + kCharacterRadius, kCharacterHeight, feet.z + kCharacterRadius});
      Vector2 mn{1e9f, 1e9f}, mx{-1e9f, -1e9f};
      for (Vector3 c : corners) {
        Vector3 p = camera->WorldToScreenPoint(c);
        mn = {std::min(mn.x, p.x), std::min(mn.y, p.y)}, mx = {std::max(mx.x, p.x), std::max(mx.y, p.y)};
      }
      const Rect body{mn.x, mn.y, mx.x - mn.x, mx.y - mn.y};
      for (const Placed& p : placed)
        if (Overlap(p.label, body))
          out.push_back("box " + std::to_string(p.box) + "'s label covers the character standing in box " +
                        std::to_string(i + 1));
    }
  }
}

std::vector<std::string> Stage::LayoutProblems() const {
  std::vector<std::string> out;
  if (!camera) return {"no camera"};
  const Engine::ScreenSize& screen = engine().screen;
  const float W = static_cast<float>(screen.width), H = static_cast<float>(screen.height);
  const Framing::Window w = FreeWindow();
  // Tolerances: a pixel for rounding; a little more against the bands, whose
  // gap already keeps the content clear of them.
  const float px = 1.0f;
  auto check = [&](const std::string& name, Vector3 lo, Vector3 hi, bool clearOfBands) {
    std::vector<Vector3> corners;
    Framing::AddBox(corners, lo, hi);
    Vector2 mn{1e9f, 1e9f}, mx{-1e9f, -1e9f};
    for (Vector3 c : corners) {
      Vector3 s = camera->WorldToScreenPoint(c);
      if (s.z <= 0) {
        out.push_back(name + " is behind the camera");
        return;
      }
      mn = {std::min(mn.x, s.x), std::min(mn.y, s.y)}, mx = {std::max(mx.x, s.x), std::max(mx.y, s.y)};
    }
    float bottom = clearOfBands ? w.bottom * H - bandGap * H : 0, top = clearOfBands ? w.top * H + bandGap * H : H;
    if (mn.x < -px || mx.x > W + px || mn.y < -px || mx.y > H + px)
      out.push_back(Describe((name + " is cut by the frame: it").c_str(), mn, mx));
    else if (mn.y < bottom - px || mx.y > top + px)
      out.push_back(Describe((name + " is under the interface (free between y " + std::to_string(static_cast<int>(bottom)) +
                              " and " + std::to_string(static_cast<int>(top)) + "): it").c_str(), mn, mx));
  };
  check("the picture", Flat(pictureMin_), Flat(pictureMax_), true);
  if (!ended_) {
    for (size_t i = 0; i < boxes.size(); ++i) {
      if (!boxes[i] || !boxes[i]->gameObject().activeInHierarchy()) continue;
      Vector3 lo, hi;
      Footprint(boxes[i]->transform(), lo, hi);
      check("box " + std::to_string(i + 1), lo, hi, true);
    }
    if (bin) {
      Vector3 lo, hi;
      Footprint(*bin, lo, hi);
      check("the bin", lo, hi, true);
    }
  }
  if (!ended_) LabelProblems(out);

  // The interface: every visible text, button and icon, pairwise apart.
  struct Item {
    std::string name;
    const GameObject* object;
    Rect r;
  };
  std::vector<Item> items;
  std::vector<const GameObject*> stack;
  for (Canvas* c : Canvas::All())
    if (c->renderMode == RenderMode::ScreenSpaceOverlay && c->gameObject().activeInHierarchy()) stack.push_back(&c->gameObject());
  while (!stack.empty()) {
    const GameObject* g = stack.back();
    stack.pop_back();
    auto* rt = g->GetComponent<RectTransform>();
    bool shown = false;
    if (auto* t = g->GetComponent<Text>()) shown = !t->text.empty() && t->drawColor().a > 0.01f;
    if (g->GetComponent<Button>()) shown = true;
    if (auto* img = g->GetComponent<Image>(); img && (g->name == "CoinIcon" || g->name == "ProgressBack"))
      shown = img->drawColor().a > 0.01f;
    if (shown && rt) items.push_back({g->name, g, const_cast<RectTransform*>(rt)->GetScreenRect().bounds});
    const Transform& t = g->transform();
    for (int i = 0; i < t.childCount(); ++i)
      if (t.GetChild(i).gameObject().activeInHierarchy()) stack.push_back(&t.GetChild(i).gameObject());
  }
  for (size_t i = 0; i < items.size(); ++i) {
    const Rect& a = items[i].r;
    if (a.xMin() < -px || a.xMax() > W + px || a.yMin() < -px || a.yMax() > H + px)
      out.push_back(Describe(("\"" + items[i].name + "\" leaves the screen:").c_str(), {a.xMin(), a.yMin()}, {a.xMax(), a.yMax()}));
    for (size_t j = i + 1; j < items.size(); ++j) {
      const Rect& b = items[j].r;
      if (items[j].object->transform().IsChildOf(items[i].object->transform()) ||
          items[i].object->transform().IsChildOf(items[j].object->transform()))
        continue;
      float ox = std::min(a.xMax(), b.xMax()) - std::max(a.xMin(), b.xMin());
      float oy = std::min(a.yMax(), b.yMax()) - std::max(a.yMin(), b.yMin());
      if (ox > px && oy > px) out.push_back("\"" + items[i].name + "\" overlaps \"" + items[j].name + "\"");
    }
  }
  return out;
}

float Stage::PicturePixelsPerUnitWhilePlaying(int columns, int rows, int groups) const {
  if (!pictureZone) return 0;
  const Engine::ScreenSize& screen = engine().screen;
  const int W = std::max(screen.width, 1), H = std::max(screen.height, 1);
  Framing::Window w{sideMargin, 1 - sideMargin, bandGap, 1 - bandGap};
  if (hudBar) w.top = LowerEdge(*hudBar, H) / static_cast<float>(H) - bandGap;
  // Under the picture, the boxes of `groups` groups stand where the level would put them (each as
  // the first box stands, its label enlarged as far as it may be, so that the view foretold is
  // never closer than the one played), and the ground spans them; beside it the arrangement shown
  // is kept.
  std::vector<Vector3> play = PlayPoints();
  const Box* first = boxes.empty() ? nullptr : boxes.front().get();
  if (!sideBySide_ && first && groups > 0) {
    std::vector<BoxPlace> placed;
    Vector3 lo, hi;
    Footprint(*pictureZone, lo, hi);
    // The picture area as wide as that picture (MeasurePicture).
    const float spacing = BeadScale::Spacing(columns, rows);
    const float half = std::clamp((static_cast<float>(columns) + 0.2f) * spacing + 1.6f, 8.0f, builtZoneWidth_) * 0.5f;
    const float mid = (lo.x + hi.x) * 0.5f;
    lo.x = mid - half, hi.x = mid + half;
    const Vector3 pictureLo = lo, pictureHi = hi;
    auto span = [&](Vector3 a, Vector3 b) { lo = Vector3::Min(lo, a), hi = Vector3::Max(hi, b); };
    if (bin && bin->gameObject().activeInHierarchy()) {
      Vector3 a, b;
      Footprint(*bin, a, b);
      span(a, b);
    }
    const Vector3 from = Flat(first->transform().position());
    for (int i = 0; i < groups; ++i) {
      placed.push_back({first, Layout::BoxCentre(i, groups) - from, LabelLayout::kMaxLabelBoost});
      Vector3 a, b;
      Footprint(first->transform(), a, b);
      span(a + placed.back().shift, b + placed.back().shift);
    }
    const Vector3 border{Layout::kBorder, 0, Layout::kBorder};
    play = PlayPointsOf(placed, &pictureLo, &pictureHi, lo - border, hi + border);
  }
  const Vector3 at = Framing::Fit(play, PlayPitch(), fov, static_cast<float>(W) / static_cast<float>(H), w);
  Vector3 lo, hi;
  Footprint(*pictureZone, lo, hi);
  const Vector3 far{(lo.x + hi.x) * 0.5f, 0, hi.z};
  const float depth = Vector3::Dot(far - at, Framing::Tilt(PlayPitch()) * Vector3::forward());
  if (depth <= 0) return 0;
  return static_cast<float>(H) * 0.5f / (std::tan(fov * 0.5f * Mathf::Deg2Rad) * depth);
}

Stage* Stage::Find() {
  for (const auto& root : Engine::current().roots())
    if (root && root->activeInHierarchy())
      if (Stage* s = root->GetComponent<Stage>()) return s;
  return nullptr;
}

}  // namespace bq
