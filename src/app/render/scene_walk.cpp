/*
 * Flattens the live scene tree into a SceneSnapshot. Walk empties the snapshot's lists and sends a
 * Walker down from the roots; each Visit multiplies the local transform onto the parent's world
 * matrix and hands matrix, alpha and animator on to the children. KindOf sorts the components, so
 * that meshes land in per-name batches, lines and particle systems in flat lists, and a canvas
 * ends the descent. The batches and their name index outlive the walk, so indices into them stay
 * good from frame to frame.
 */
#include "app/render/scene_walk.h"

#include <typeinfo>
#include <utility>

#include "platform/engine.h"
#include "platform/joystick.h"
#include "platform/particles.h"
#include "platform/render.h"
#include "platform/ui.h"

namespace bq::gfx {

// The first match in the cast chain decides, so a class derived from one of the listed types gets
// its base's kind, and a type that matches none is cached as Other.
Kind KindOf(const Component& c) {
  // Tens of thousands of components per frame: one hash lookup per dynamic
  // type instead of a chain of dynamic_casts per component, and before it the
  // last two types asked about (a picture's objects repeat the same few).
  static std::unordered_map<const std::type_info*, Kind> cache;
  static const std::type_info* recent[2] = {nullptr, nullptr};
  static Kind recentKind[2] = {Kind::Other, Kind::Other};
  const std::type_info* type = &typeid(c);
  if (type == recent[0]) return recentKind[0];
  // A hit on the second entry moves it to the front: with {A, B} held, asking for B leaves {B, A}.
  // A third type C then pushes out A, which stays in the map.
  if (type == recent[1]) {
    std::swap(recent[0], recent[1]);
    std::swap(recentKind[0], recentKind[1]);
    return recentKind[0];
  }
  auto remember = [&](Kind k) {
    recent[1] = recent[0], recentKind[1] = recentKind[0];
    recent[0] = type, recentKind[0] = k;
    return k;
  };
  auto it = cache.find(type);
  if (it != cache.end()) return remember(it->second);
  const Component* p = &c;
  Kind k = Kind::Other;
  if (dynamic_cast<const MeshRenderer*>(p)) k = Kind::MeshRenderer;
  else if (dynamic_cast<const LineRenderer*>(p)) k = Kind::LineRenderer;
  else if (dynamic_cast<const ParticleSystem*>(p)) k = Kind::ParticleSystem;
  else if (dynamic_cast<const Animator*>(p)) k = Kind::Animator;
  else if (dynamic_cast<const Canvas*>(p)) k = Kind::Canvas;
  else if (dynamic_cast<const CanvasGroup*>(p)) k = Kind::CanvasGroup;
  else if (dynamic_cast<const RectTransform*>(p)) k = Kind::RectTransform;
  else if (dynamic_cast<const Image*>(p)) k = Kind::Image;
  else if (dynamic_cast<const Text*>(p)) k = Kind::Text;
  else if (dynamic_cast<const Slider*>(p)) k = Kind::Slider;
  else if (dynamic_cast<const Joystick*>(p)) k = Kind::Joystick;
  cache.emplace(type, k);
  return remember(k);
}

namespace {

// Lives for one walk and writes straight into the snapshot and its name index, both held by
// reference.
struct Walker {
  SceneSnapshot& out;
  std::unordered_map<std::string, size_t>& batchOf;

  // The batch last asked for: mesh names are interned, each held in one
  // place for the program's life, so the same place is the same name.
  const std::string* lastMesh = nullptr;
  // An index and not a pointer, because adding a batch can move the vector's elements.
  size_t lastBatch = 0;

  // The reference returned holds only until the next new batch is added. A new name's index is the
  // vector's size before the push: with three batches held, it is 3.
  MeshBatch& BatchFor(const std::string& mesh) {
    if (&mesh == lastMesh) return out.batches[lastBatch];
    auto it = batchOf.find(mesh);
    if (it == batchOf.end()) {
      it = batchOf.emplace(mesh, out.batches.size()).first;
      out.batches.push_back({mesh, {}});
    }
    lastMesh = &mesh;
    lastBatch = it->second;
    return out.batches[lastBatch];
  }

  // Alpha and animator are passed by value, so what an object changes reaches its own components
  // and its subtree but not its siblings. An inactive object ends the branch.
  void Visit(GameObject& g, const Affine& parent, float alpha, const Animator* animator) {
    if (!g.activeInHierarchy()) return;
    const Transform& t = g.transform();
    Affine world = parent * Affine::Trs(t.localPosition(), t.localRotation(), t.localScale());
    Canvas* canvas = nullptr;
    // What draws, kept from the first look at the components for the second
    // (an object has a handful of components; more take a second look).
    constexpr int kKept = 8;
    // Drawing waits until all components are seen, so an Animator or Canvas listed after a
    // MeshRenderer on the same object still counts for it.
    const Component* drawn[kKept];
    Kind drawnKind[kKept];
    int kept = 0;
    bool overflow = false;
    for (const auto& owned : g.components()) {
      Component& c = *owned;
      const Kind kind = KindOf(c);
      switch (kind) {
        case Kind::Animator:
          if (c.enabled()) animator = static_cast<const Animator*>(&c);
          break;
        case Kind::CanvasGroup:
          // Groups multiply: 0.5 on a parent and 0.5 here give 0.25 below.
          if (c.enabled()) alpha *= static_cast<const CanvasGroup&>(c).alpha;
          break;
        case Kind::Canvas:
          if (c.enabled()) canvas = static_cast<Canvas*>(&c);
          break;
        case Kind::MeshRenderer:
        case Kind::LineRenderer:
        case Kind::ParticleSystem:
          // The ninth drawable sets overflow, and the kept ones are then ignored in favour of a
          // second pass over all components, which draws them in the same order.
          if (kept < kKept) drawn[kept] = &c, drawnKind[kept++] = kind;
          else overflow = true;
          break;
        default:
          break;
      }
    }
    if (canvas) {
      // The order is the list's size before the push, so the third canvas gets 2. Returning here
      // also leaves out any mesh, line or particle component on the canvas object itself.
      out.canvases.push_back({canvas, world, alpha, static_cast<int>(out.canvases.size())});
      return;
    }
    if (overflow) {
      for (const auto& owned : g.components()) Draw(*owned, KindOf(*owned), world, animator);
    } else {
      for (int i = 0; i < kept; ++i) Draw(*drawn[i], drawnKind[i], world, animator);
    }
    for (const auto& child : g.children()) Visit(*child, world, alpha, animator);
  }

  // Kinds that don't draw fall through to the default, which lets the overflow pass hand over
  // every component unfiltered.
  void Draw(const Component& c, Kind kind, const Affine& world, const Animator* animator) {
    switch (kind) {
      case Kind::MeshRenderer:
        if (c.enabled()) {
          auto& r = static_cast<const MeshRenderer&>(c);
          BatchFor(r.mesh).instances.push_back({world, r.material.color, r.castShadows, animator});
          ++out.meshInstances;
        }
        break;
      case Kind::LineRenderer:
        if (c.enabled()) out.lines.push_back(static_cast<const LineRenderer*>(&c));
        break;
      case Kind::ParticleSystem:
        if (c.enabled()) out.particles.push_back(static_cast<const ParticleSystem*>(&c));
        break;
      default:
        break;
    }
  }
};

}  // namespace

void SceneSnapshot::Walk() {
  // Only the instances go: removing a batch would shift the others and leave batchOf_ pointing at
  // wrong indices.
  for (MeshBatch& b : batches) b.instances.clear();
  lines.clear();
  particles.clear();
  canvases.clear();
  meshInstances = 0;
  // Without an engine the snapshot stays empty, not as the last walk left it.
  if (!Engine::exists()) return;
  Walker w{*this, batchOf_};
  // Roots whose sceneId is 0 are left out together with their subtrees.
  for (const auto& root : Engine::current().roots())
    if (root->sceneId() != 0) w.Visit(*root, Affine{}, 1, nullptr);
}

}  // namespace bq::gfx
