#include "platform/ui.h"

#include <algorithm>
#include <cmath>
#include <type_traits>
#include <typeinfo>

#include "platform/engine.h"
#include "platform/input.h"
#include "platform/render.h"

namespace bq {

// Layout internals for the passes in this file that are not members.
struct detail::UIAccess {
  static void Place(RectTransform& rt) { rt.Place(false); }
};

namespace {

constexpr Vector2 kReference{1080, 1920};

// The component of exactly type T (a final class) on the object, or none.
// Layout passes run this over thousands of label objects, and a typeid test
// costs a fraction of the dynamic_cast that GetComponent does.
template <class T>
T* Find(const GameObject& g) {
  static_assert(std::is_final_v<T>);
  for (auto& c : g.components()) {
    const Component& comp = *c;
    if (typeid(comp) == typeid(T)) return static_cast<T*>(c.get());
  }
  return nullptr;
}

// Lays out the screen-space canvases and turns pointer presses into button
// clicks, at the input step of every frame.
class UISystem final : public EngineSystem {
 public:
  std::vector<Ref<Canvas>> canvases;  // in wake order
  Ref<Button> pressed;
  bool clicked = false;  // this frame's release clicked a button

  void Prune() { std::erase_if(canvases, [](const Ref<Canvas>& c) { return !c; }); }
  void BeginFrameInput() override;
};

struct UIHolder {
  UISystem system;
  Engine* engine;
  explicit UIHolder(Engine& e) : engine(&e) {
    InputSystem::Get();  // clicks read this frame's input, so input must come first
    e.AddSystem(&system);
  }
  ~UIHolder() { engine->RemoveSystem(&system); }
};

UISystem& System() {
  Engine& e = Engine::current();
  return e.Store<UIHolder>().system;
}

GameObject* ParentObject(const GameObject& g) {
  Transform* p = g.transform().parent();
  return p ? &p->gameObject() : nullptr;
}

bool IsScreenSpaceRoot(const Canvas* c) {
  return c && c->renderMode == RenderMode::ScreenSpaceOverlay && c->isRootCanvas();
}

void PlaceCanvas(Canvas& c) {
  if (!IsScreenSpaceRoot(&c)) return;
  Transform& t = c.transform();
  float s = c.scaleFactor();
  t.SetPosition({static_cast<float>(Screen::width()) * 0.5f, static_cast<float>(Screen::height()) * 0.5f, 0});
  t.SetRotation(Quaternion::identity());
  // A canvas below a scaled object still maps one canvas unit to s pixels.
  Vector3 ps = t.parent() ? t.parent()->lossyScale() : Vector3::one();
  auto over = [s](float p) { return std::fabs(p) < 1e-12f ? s : s / p; };
  t.SetLocalScale({over(ps.x), over(ps.y), over(ps.z)});
}

// Depth first through the hierarchy without the per-object allocations of
// GetComponentsInChildren: layout passes walk thousands of label objects.
template <class F>
void Walk(GameObject& g, bool includeInactive, F&& f) {
  if (!includeInactive && !g.activeInHierarchy()) return;
  f(g);
  Transform& t = g.transform();
  for (int i = 0, n = t.childCount(); i < n; ++i) Walk(t.GetChild(i).gameObject(), includeInactive, f);
}

Rect Centered(Vector2 size) { return {-size.x * 0.5f, -size.y * 0.5f, size.x, size.y}; }

std::vector<GameObject*> Raycast(Vector2 p, bool overlayOnly);

// Buttons are pressed on screen-space canvases only: a tap on the play area
// must not pay for hit tests against every world-space label.
Button* ButtonAt(Vector2 p) {
  std::vector<GameObject*> hits = Raycast(p, true);
  if (hits.empty()) return nullptr;
  for (GameObject* g = hits.front(); g; g = ParentObject(*g))
    if (auto* b = g->GetComponent<Button>(); b && b->enabled()) return b;
  return nullptr;
}

void UISystem::BeginFrameInput() {
  Prune();
  for (auto& c : canvases)
    if (IsScreenSpaceRoot(c.get())) c->ApplyLayout();
  const InputState& in = InputSystem::Get().state();
  clicked = false;
  if (in.pointerDown) pressed = ButtonAt(in.pointerPosition);
  if (in.pointerUp) {
    Button* b = ButtonAt(in.pointerPosition);
    clicked = b && pressed == b;
    if (clicked) b->Click();
    pressed.reset();
  }
}

}  // namespace

// ---------------------------------------------------------------------------
// Canvas

// No layout here: a canvas added outside a scene build wakes before the caller
// has chosen its render mode, and placing it as screen space would move it.
void Canvas::Awake() { System().canvases.emplace_back(this); }

float Canvas::scaleFactor() const {
  if (renderMode == RenderMode::WorldSpace || !isRootCanvas()) return 1;
  float w = static_cast<float>(Screen::width()), h = static_cast<float>(Screen::height());
  float sw = referenceResolution.x > 0 ? w / referenceResolution.x : 1;
  float sh = referenceResolution.y > 0 ? h / referenceResolution.y : 1;
  if (expand) return std::min(sw, sh);
  if (matchWidthOrHeight <= 0) return sw;
  if (matchWidthOrHeight >= 1) return sh;
  if (sw <= 0 || sh <= 0) return sw;
  return std::exp2(Mathf::LerpUnclamped(std::log2(sw), std::log2(sh), matchWidthOrHeight));
}

Vector2 Canvas::size() const {
  if (IsScreenSpaceRoot(this)) {
    float s = scaleFactor();
    if (s <= 0) return {};
    return {static_cast<float>(Screen::width()) / s, static_cast<float>(Screen::height()) / s};
  }
  if (auto* rt = Find<RectTransform>(gameObject())) {
    Rect r = rt->rect();
    return {r.width, r.height};
  }
  return {};
}

bool Canvas::isRootCanvas() const {
  for (GameObject* g = ParentObject(gameObject()); g; g = ParentObject(*g))
    if (Find<Canvas>(*g)) return false;
  return true;
}

void Canvas::ApplyLayout() {
  PlaceCanvas(*this);
  Walk(gameObject(), true, [](GameObject& g) {
    for (auto& c : g.components()) {
      const Component& comp = *c;
      const std::type_info& type = typeid(comp);
      if (type == typeid(RectTransform)) static_cast<RectTransform*>(c.get())->Place(false);
      // A slider places its fill and handle itself after moving their anchors.
      else if (type == typeid(Slider)) static_cast<Slider*>(c.get())->UpdateVisuals();
    }
  });
}

std::vector<Canvas*> Canvas::All() {
  UISystem& sys = System();
  sys.Prune();
  std::vector<Canvas*> out;
  for (auto& c : sys.canvases)
    if (c->isRootCanvas()) out.push_back(c.get());
  return out;
}

void Canvas::ForceUpdateCanvases(bool includeWorldSpace) {
  UISystem& sys = System();
  sys.Prune();
  // The mode first: whether a canvas is a root walks up its parents, which
  // thousands of world-space labels left out would pay for nothing.
  for (auto& c : sys.canvases)
    if ((includeWorldSpace || c->renderMode == RenderMode::ScreenSpaceOverlay) && c->isRootCanvas()) c->ApplyLayout();
}

Canvas* RootCanvasOf(const GameObject& g) {
  Canvas* found = nullptr;
  for (const GameObject* o = &g; o; o = ParentObject(*o))
    if (auto* c = Find<Canvas>(*o)) found = c;
  return found;
}

float TextWidth(std::string_view text, float fontSize) {
  // Advances of ' ' to '~' in font units (2,048 to the em); the em is 2,048 / 2,384 of the
  // line height the front ends size the font by.
  static constexpr short kAdvance[95] = {
      713,  934,  1067, 1716, 1425, 2052, 1786, 627,  936,  936,  1071, 1716, 778,  850,  778,  748,
      1425, 1425, 1425, 1425, 1425, 1425, 1425, 1425, 1425, 1425, 819,  819,  1716, 1716, 1716, 1188,
      2048, 1585, 1561, 1503, 1700, 1399, 1399, 1681, 1714, 762,  762,  1587, 1305, 2038, 1714, 1741,
      1501, 1741, 1577, 1475, 1397, 1663, 1585, 2259, 1579, 1483, 1485, 936,  748,  936,  1716, 1024,
      1024, 1382, 1466, 1214, 1466, 1389, 891,  1466, 1458, 702,  702,  1362, 702,  2134, 1458, 1407,
      1466, 1466, 1010, 1219, 979,  1458, 1335, 1892, 1321, 1335, 1192, 1458, 748,  1458, 1716};
  constexpr int kWide = 1585;
  long units = 0;
  for (unsigned char c : text) {
    if (c >= 32 && c < 127) units += kAdvance[c - 32];
    else if (c >= 0xC0) units += kWide;  // the first byte of a character in UTF-8; the rest add nothing
  }
  return static_cast<float>(units) / 2384.0f * fontSize;
}

float CanvasScaleOf(const GameObject& g) {
  if (Canvas* c = RootCanvasOf(g)) return c->scaleFactor();
  return static_cast<float>(Screen::width()) / kReference.x;
}

// ---------------------------------------------------------------------------
// RectTransform

bool RectTransform::DrivenByCanvas() const { return IsScreenSpaceRoot(Find<Canvas>(gameObject())); }

Rect RectTransform::parentRect() const {
  GameObject* p = ParentObject(gameObject());
  if (!p) return {};
  if (auto* rt = Find<RectTransform>(*p)) return rt->rect();
  if (auto* c = Find<Canvas>(*p); IsScreenSpaceRoot(c)) return Centered(c->size());
  return {};
}

Rect RectTransform::rect() const {
  if (DrivenByCanvas()) return Centered(Find<Canvas>(gameObject())->size());
  Rect pr = parentRect();
  Vector2 size{pr.width * (anchorMax.x - anchorMin.x) + sizeDelta.x, pr.height * (anchorMax.y - anchorMin.y) + sizeDelta.y};
  return {-pivot.x * size.x, -pivot.y * size.y, size.x, size.y};
}

Vector2 RectTransform::AnchorReference() const {
  Rect pr = parentRect();
  return {pr.x + pr.width * (anchorMin.x + (anchorMax.x - anchorMin.x) * pivot.x),
          pr.y + pr.height * (anchorMin.y + (anchorMax.y - anchorMin.y) * pivot.y)};
}

namespace {
Handle ParentHandle(const Transform& t) {
  Transform* p = t.parent();
  return p ? p->handle() : Handle{};
}
Vector2 XY(Vector3 v) { return {v.x, v.y}; }
}  // namespace

void RectTransform::Awake() {
  if (!DrivenByCanvas()) Place(false);  // the canvas places itself (see Canvas::Awake)
}

void RectTransform::SetAnchoredPosition(Vector2 p) {
  anchoredPosition = p;
  Place(true);
}

void RectTransform::ApplyLayout() {
  if (Canvas* c = RootCanvasOf(gameObject())) PlaceCanvas(*c);
  Place(false);
}

void RectTransform::Place(bool fieldWins) {
  if (DrivenByCanvas()) {
    PlaceCanvas(*Find<Canvas>(gameObject()));
    return;
  }
  Transform& t = transform();
  Vector3 local3 = t.localPosition();
  Vector2 local = XY(local3);
  Handle parent = ParentHandle(t);
  Vector2 ref = AnchorReference();
  if (!fieldWins) {
    if (!placed_) {
      // An element placed only through its transform keeps its place.
      if (anchoredPosition == Vector2{} && local != Vector2{}) anchoredPosition = local - ref;
    } else if (anchoredPosition == lastAnchored_) {
      if (parent != lastParent_) anchoredPosition = local - ref;
      else if (local != lastLocal_) anchoredPosition = local - lastRef_;  // against the anchors it was moved under
    }
  }
  Vector2 want = ref + anchoredPosition;
  if (want != local) t.SetLocalPosition({want.x, want.y, local3.z});
  lastAnchored_ = anchoredPosition;
  lastLocal_ = want;
  lastRef_ = ref;
  lastParent_ = parent;
  placed_ = true;
}

std::array<Vector3, 4> RectTransform::GetWorldCorners() const {
  Rect r = rect();
  const Transform& t = transform();
  return {t.TransformPoint({r.xMin(), r.yMin(), 0}), t.TransformPoint({r.xMin(), r.yMax(), 0}),
          t.TransformPoint({r.xMax(), r.yMax(), 0}), t.TransformPoint({r.xMax(), r.yMin(), 0})};
}

ScreenRect RectTransform::GetScreenRect() {
  // Parents first: an ancestor's pending layout moves this element too.
  std::vector<RectTransform*> chain;
  for (GameObject* g = &gameObject(); g; g = ParentObject(*g))
    if (auto* rt = Find<RectTransform>(*g)) chain.push_back(rt);
  Canvas* canvas = RootCanvasOf(gameObject());
  if (canvas) PlaceCanvas(*canvas);
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) (*it)->Place(false);

  ScreenRect out;
  std::array<Vector3, 4> world = GetWorldCorners();
  Rect r = rect();
  Vector3 centerWorld = transform().TransformPoint({r.x + r.width * 0.5f, r.y + r.height * 0.5f, 0});
  if (IsScreenSpaceRoot(canvas)) {
    for (int i = 0; i < 4; ++i) out.corners[static_cast<size_t>(i)] = XY(world[static_cast<size_t>(i)]);
    out.center = XY(centerWorld);
    out.valid = true;
  } else {
    Camera* cam = canvas && canvas->worldCamera ? canvas->worldCamera.get() : Camera::main();
    if (!cam) return out;
    out.valid = true;
    for (int i = 0; i < 4; ++i) {
      Vector3 s = cam->WorldToScreenPoint(world[static_cast<size_t>(i)]);
      out.corners[static_cast<size_t>(i)] = XY(s);
      if (s.z <= 0) out.valid = false;
    }
    Vector3 c = cam->WorldToScreenPoint(centerWorld);
    out.center = XY(c);
    if (c.z <= 0) out.valid = false;
  }
  float x0 = out.corners[0].x, x1 = x0, y0 = out.corners[0].y, y1 = y0;
  for (Vector2 c : out.corners) {
    x0 = std::min(x0, c.x);
    x1 = std::max(x1, c.x);
    y0 = std::min(y0, c.y);
    y1 = std::max(y1, c.y);
  }
  out.bounds = {x0, y0, x1 - x0, y1 - y0};
  return out;
}

// ---------------------------------------------------------------------------
// Groups, graphics, controls

namespace {
template <class F>
void ForEachGroup(const GameObject& g, F&& f) {
  for (const GameObject* o = &g; o; o = ParentObject(*o))
    for (auto& owned : o->components()) {
      Component& c = *owned;
      if (typeid(c) == typeid(CanvasGroup) && c.enabled()) f(static_cast<CanvasGroup&>(c));
    }
}
}  // namespace

float CanvasGroup::EffectiveAlpha(const GameObject& g) {
  float a = 1;
  ForEachGroup(g, [&](CanvasGroup& cg) { a *= Mathf::Clamp01(cg.alpha); });
  return a;
}

bool CanvasGroup::EffectiveInteractable(const GameObject& g) {
  bool on = true;
  ForEachGroup(g, [&](CanvasGroup& cg) { on = on && cg.interactable; });
  return on;
}

bool CanvasGroup::EffectiveBlocksRaycasts(const GameObject& g) {
  bool on = true;
  ForEachGroup(g, [&](CanvasGroup& cg) { on = on && cg.blocksRaycasts; });
  return on;
}

Color Graphic::drawColor() const {
  Color c = color;
  c.a *= CanvasGroup::EffectiveAlpha(gameObject());
  return c;
}

float Slider::value() const {
  float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
  return std::clamp(value_, lo, hi);
}

void Slider::SetValue(float v) {
  value_ = v;
  value_ = value();
  UpdateVisuals();
}

float Slider::normalizedValue() const {
  float range = maxValue - minValue;
  if (std::fabs(range) < 1e-12f) return 0;
  return Mathf::Clamp01((value() - minValue) / range);
}

void Slider::UpdateVisuals() {
  float n = normalizedValue();
  if (RectTransform* f = fillRect.get()) {
    f->anchorMin.x = 0;
    f->anchorMax.x = n;
    f->Place(false);
  }
  if (RectTransform* h = handleRect.get()) {
    h->anchorMin.x = n;
    h->anchorMax.x = n;
    h->Place(false);
  }
}

bool Button::IsInteractable() const {
  return interactable && isActiveAndEnabled() && CanvasGroup::EffectiveInteractable(gameObject());
}

void Button::Click() {
  if (IsInteractable()) onClick.Invoke();
}

// ---------------------------------------------------------------------------
// Raycast

namespace {

// Where the screen point's ray meets the element's plane, in the element's
// local units; false when it misses the plane or the rectangle.
bool HitTest(const RectTransform& rt, Vector3 origin, Vector3 dir, bool needsFront, float& distance) {
  const Transform& t = rt.transform();
  Quaternion rot = t.rotation();
  Vector3 pos = t.position();
  Vector3 n = rot * Vector3::forward();
  float denom = Vector3::Dot(n, dir);
  if (std::fabs(denom) < 1e-6f) return false;
  float along = Vector3::Dot(pos - origin, n) / denom;
  if (needsFront && along <= 0) return false;
  Vector3 local = Quaternion::Inverse(rot) * (origin + dir * along - pos);
  Vector3 s = t.lossyScale();
  if (std::fabs(s.x) < 1e-12f || std::fabs(s.y) < 1e-12f) return false;
  distance = along;
  return rt.rect().Contains({local.x / s.x, local.y / s.y});
}

struct CanvasHits {
  bool overlay;
  int order;
  size_t wake;
  float nearest;
  std::vector<GameObject*> hits;  // topmost first
};

}  // namespace

namespace {

std::vector<GameObject*> Raycast(Vector2 p, bool overlayOnly) {
  UISystem& sys = System();
  sys.Prune();
  std::vector<CanvasHits> found;
  // Copied: a canvas woken by a listener must not grow the list being walked.
  std::vector<Ref<Canvas>> canvases = sys.canvases;
  Camera* mainCamera = nullptr;
  bool mainLooked = false;
  for (size_t ci = 0; ci < canvases.size(); ++ci) {
    Canvas* c = canvases[ci].get();
    if (!c || !c->receivesRaycasts || !c->isActiveAndEnabled()) continue;
    bool overlay = c->renderMode == RenderMode::ScreenSpaceOverlay;
    if (overlayOnly && !overlay) continue;
    if (!c->isRootCanvas()) continue;
    Vector3 origin{p.x, p.y, 0}, dir{0, 0, 1};
    if (!overlay) {
      Camera* cam = c->worldCamera.get();
      if (!cam) {
        if (!mainLooked) mainCamera = Camera::main();
        mainLooked = true;
        cam = mainCamera;
      }
      if (!cam) continue;
      origin = cam->transform().position();
      dir = (cam->ScreenToWorldPoint({p.x, p.y, 1}) - origin).normalized();
    }
    // Screen-space canvases are few and small; world-space ones may be many
    // (a label per bead), so only the elements tested are laid out there.
    if (overlay) c->ApplyLayout();
    CanvasHits ch{overlay, c->sortingOrder, ci, 0, {}};
    bool any = false;
    Walk(c->gameObject(), false, [&](GameObject& obj) {
      for (auto& comp : obj.components()) {
        auto* g = dynamic_cast<Graphic*>(comp.get());
        if (!g || !g->enabled() || !g->raycastTarget) continue;
        auto* rt = Find<RectTransform>(obj);
        if (!rt || !CanvasGroup::EffectiveBlocksRaycasts(obj)) continue;
        if (!overlay) detail::UIAccess::Place(*rt);
        float d = 0;
        if (!HitTest(*rt, origin, dir, !overlay, d)) continue;
        ch.nearest = any ? std::min(ch.nearest, d) : d;
        any = true;
        if (ch.hits.empty() || ch.hits.back() != &obj) ch.hits.push_back(&obj);
      }
    });
    if (!any) continue;
    std::reverse(ch.hits.begin(), ch.hits.end());  // drawn later means on top
    found.push_back(std::move(ch));
  }
  std::stable_sort(found.begin(), found.end(), [](const CanvasHits& a, const CanvasHits& b) {
    if (a.overlay != b.overlay) return a.overlay;
    if (a.order != b.order) return a.order > b.order;
    if (a.overlay) return a.wake > b.wake;
    return a.nearest < b.nearest;
  });
  std::vector<GameObject*> out;
  for (auto& ch : found) out.insert(out.end(), ch.hits.begin(), ch.hits.end());
  return out;
}

}  // namespace

std::vector<GameObject*> UIRaycast(Vector2 p) { return Raycast(p, false); }

bool ButtonClickedThisFrame() { return System().clicked; }

}  // namespace bq
