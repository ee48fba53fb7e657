#include "platform/engine.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>

#include "platform/analytics_sdk.h"
#include "platform/asset_source.h"
#include "platform/audio.h"
#include "platform/clock.h"
#include "platform/social_sdk.h"
#include "platform/storage.h"
#include "platform/internal/guarded.h"
#include "platform/log.h"
#include "platform/device_files.h"
#include "platform/text_entry.h"
#include "platform/photo_picker.h"
#include "platform/random.h"
#include "platform/internal/routine_scheduler.h"
#include "platform/internal/tween_manager.h"

namespace bq {

namespace {
// The engine made current (by a Scope, a Frame, a build or a scene load; none
// outside them) and the list of engines alive, newest first: process-wide,
// as the README lists.
Engine* g_current = nullptr;
Engine* g_newest = nullptr;


using detail::Guarded;
}  // namespace

size_t detail::NextStoreKey() {
  // Numbers types, not worlds: shared by every engine like the small-block pools.
  static std::atomic<size_t> next{0};
  return next++;
}

detail::NameTables::NameTables() {
  layers[0] = "Default";
  layers[1] = "TransparentFX";
  layers[2] = "Ignore Raycast";
  layers[4] = "Water";
  layers[5] = "UI";
  layers[8] = "Ball";
  layers[9] = "Player";
  layers[10] = "Ground";
}

// What current() answers: the engine made current, else the only one alive.
Engine* Engine::Answer() {
  if (g_current) return g_current;
  return g_newest && !g_newest->older_ ? g_newest : nullptr;
}

void Engine::SetCurrent(Engine* e) {
  g_current = e;
  Engine* answer = Answer();
  detail::currentRegistry = answer ? &answer->registry_ : nullptr;
}

detail::Registry& detail::NoCurrentRegistry() { return Engine::current().registry_; }

Engine::Engine()
    : storage_(std::make_unique<MemoryStorage>()),
      clock_(std::make_unique<NullClock>()),
      ownAnalytics_(std::make_unique<JsonLinesAnalytics>()),
      ownSocial_(std::make_unique<JsonLinesSocial>()),
      routines_(std::make_unique<RoutineScheduler>(*this)),
      tweens_(std::make_unique<TweenManager>()),
      audio_(std::make_unique<NullAudio>()) {
  Random::SeedState(randomState, 0);
  // Tags go round, so a handle of an engine just gone is not taken for one of the next.
  static uint32_t cursor = 0;
  uint32_t tag = 0;
  for (int tries = 0; tries < 255 && !tag; ++tries) {
    cursor = cursor % 255 + 1;
    if (!detail::registries[cursor]) tag = cursor;
  }
  if (!tag) {
    Log::Error("more than 255 engines alive at once");
    std::abort();
  }
  registry_.engineTag = tag << detail::Registry::kEngineShift;
  registry_.owner = this;
  detail::registries[tag] = &registry_;
  static uint64_t engines = 0;
  serial_ = ++engines;
  older_ = g_newest;
  if (g_newest) g_newest->newer_ = this;
  g_newest = this;
  SetCurrent(g_current);  // the only one alive answers; a second leaves none answering
}

Engine::Scope::Scope(Engine& e) : previous_(g_current), previousSerial_(g_current ? g_current->serial_ : 0) {
  SetCurrent(&e);
}
Engine::Scope::~Scope() { SetCurrent(Alive(previous_, previousSerial_)); }

Engine* Engine::Alive(Engine* e, uint64_t serial) {
  for (Engine* a = g_newest; a && e; a = a->older_)
    if (a == e) return a->serial_ == serial ? a : nullptr;
  return nullptr;
}

void Engine::SetStorage(std::unique_ptr<Storage> storage) {
  std::function<void()> hook = storage_ ? std::move(storage_->onChanged) : nullptr;
  storage_ = storage ? std::move(storage) : std::make_unique<MemoryStorage>();
  // A front end's sync hook stays with the engine's data folder when the folder changes.
  if (!storage_->onChanged) storage_->onChanged = std::move(hook);
}

AssetSource& Engine::assetSource() {
  if (!assetSource_) assetSource_ = std::make_unique<DiskAssets>();
  return *assetSource_;
}

void Engine::SetAssetSource(std::unique_ptr<AssetSource> source) { assetSource_ = std::move(source); }

void Engine::SetClock(std::unique_ptr<WallClock> clock) {
  clock_ = clock ? std::move(clock) : std::make_unique<NullClock>();
}

Engine::~Engine() {
  Engine* was = g_current;
  SetCurrent(this);
  tweens_->Clear();
  routines_->Clear();
  for (auto& l : lists_) l.items.clear();
  FreeRetired();
  // Children before parents, in reverse creation order.
  while (!roots_.empty()) roots_.pop_back();
  standIn_.reset();
  // Newest first: a store made from another may still use it while it goes.
  while (!storeOrder_.empty()) {
    stores_[storeOrder_.back()].reset();
    storeOrder_.pop_back();
  }
  detail::registries[registry_.engineTag >> detail::Registry::kEngineShift] = nullptr;
  if (older_) older_->newer_ = newer_;
  if (newer_) newer_->older_ = older_;
  if (g_newest == this) g_newest = older_;
  SetCurrent(was != this ? was : nullptr);
}

Engine& Engine::current() {
  // Code that needs a world and has none, or cannot tell which of several,
  // is a programmer's mistake: stop here, saying so, rather than reading
  // through a null engine or into another world.
  if (Engine* e = Answer()) return *e;
  if (!g_newest) {
    Log::Error("no engine: this needs a world; create a bq::Engine first");
  } else {
    std::string alive;
    for (Engine* a = g_newest; a; a = a->older_) alive += (alive.empty() ? "" : ", ") + a->Describe();
    Log::Error("no engine is current and several are alive (" + alive +
               "): make the one meant current with an Engine::Scope");
  }
  std::abort();
}

bool Engine::exists() { return Answer() != nullptr; }

std::string Engine::Describe() const {
  return "engine " + std::to_string(tag()) + (activeScene_.empty() ? "" : " in scene \"" + activeScene_ + "\"");
}

void Engine::SetAudio(std::unique_ptr<Audio> audio) {
  if (audio_) audio_->StopAll();
  audio_ = audio ? std::move(audio) : std::make_unique<NullAudio>();
}

void Engine::SetPhotoPicker(std::unique_ptr<PhotoPicker> picker) { photoPicker_ = std::move(picker); }
void Engine::SetDeviceFiles(std::unique_ptr<DeviceFiles> files) { deviceFiles_ = std::move(files); }
void Engine::SetTextEntry(std::unique_ptr<TextEntry> entry) { textEntry_ = std::move(entry); }

void Engine::RemoveSystem(EngineSystem* s) {
  if (systemWalks_) std::replace(systems_.begin(), systems_.end(), s, static_cast<EngineSystem*>(nullptr));
  else systems_.erase(std::remove(systems_.begin(), systems_.end(), s), systems_.end());
}

// By index: a system met for the first time inside a system's call (a physics
// callback's first raycast) joins the list while it is being walked.
template <class F>
void Engine::EachSystem(F&& call) {
  ++systemWalks_;
  for (size_t i = 0; i < systems_.size(); ++i)
    if (EngineSystem* s = systems_[i]) call(*s);
  if (--systemWalks_ == 0)
    systems_.erase(std::remove(systems_.begin(), systems_.end(), nullptr), systems_.end());
}

size_t Engine::activeTweenCount() const { return tweens_->activeCount(); }
size_t Engine::runningRoutineCount() const { return routines_->runningCount(); }

size_t Engine::objectCount() const {
  size_t n = 0;
  std::vector<const GameObject*> stack;
  for (auto& r : roots_) stack.push_back(r.get());
  while (!stack.empty()) {
    const GameObject* g = stack.back();
    stack.pop_back();
    ++n;
    for (int i = 0; i < g->transform().childCount(); ++i) stack.push_back(&g->transform().GetChild(i).gameObject());
  }
  return n;
}

// ---------------------------------------------------------------------------
// Lifecycle

void Engine::ComponentActivated(Component& c) {
  if (c.destroyQueued_) return;
  if (!c.awoken_) {
    if (building_) return;  // woken after the build, in hierarchy order
    c.awoken_ = true;
    Guarded("Awake", c, [&] { c.Awake(); });
  }
  if (!c.enabled_ || c.live_ || !c.owner_->activeInHierarchy() || c.destroyQueued_) return;
  c.live_ = true;
  if (c.callbacks_ & detail::kFixedUpdate) ListAdd(kFixed, c);
  if (c.callbacks_ & detail::kUpdate) ListAdd(kUpdate, c);
  if (c.callbacks_ & detail::kLateUpdate) ListAdd(kLate, c);
  if (!c.started_ && ListIndex(c, kStart) < 0 && (c.callbacks_ & (detail::kStart | detail::kPerFrame)))
    ListAdd(kStart, c);
  Guarded("OnEnable", c, [&] { c.OnEnable(); });
}

void Engine::ComponentDeactivated(Component& c, bool objectDeactivated) {
  if (objectDeactivated) routines_->StopAllOf(c);
  if (!c.live_) return;
  c.live_ = false;
  for (int id = 0; id < 4 && c.callSlot_ >= 0; ++id)
    if (ListIndex(c, static_cast<ListId>(id)) >= 0) ListRemove(static_cast<ListId>(id), c);
  Guarded("OnDisable", c, [&] { c.OnDisable(); });
  EachSystem([&c](EngineSystem& s) { s.OnComponentDisabled(c); });
}

int32_t Engine::ListIndex(const Component& c, ListId id) const {
  return c.callSlot_ < 0 ? -1 : callSlots_[static_cast<size_t>(c.callSlot_)][id];
}

void Engine::SetListIndex(Component& c, ListId id, int32_t index) {
  if (c.callSlot_ < 0) {
    if (index < 0) return;
    if (!freeCallSlots_.empty()) {
      c.callSlot_ = freeCallSlots_.back();
      freeCallSlots_.pop_back();
    } else {
      c.callSlot_ = static_cast<int32_t>(callSlots_.size());
      callSlots_.push_back({-1, -1, -1, -1});
    }
  }
  auto& slot = callSlots_[static_cast<size_t>(c.callSlot_)];
  slot[id] = index;
  if (slot[0] < 0 && slot[1] < 0 && slot[2] < 0 && slot[3] < 0) {
    freeCallSlots_.push_back(c.callSlot_);
    c.callSlot_ = -1;
  }
}

void Engine::ListAdd(ListId id, Component& c) {
  CallList& l = lists_[id];
  SetListIndex(c, id, static_cast<int32_t>(l.items.size()));
  l.items.push_back(&c);
}

void Engine::ListRemove(ListId id, Component& c) {
  CallList& l = lists_[id];
  l.items[static_cast<size_t>(ListIndex(c, id))] = nullptr;
  SetListIndex(c, id, -1);
  ++l.holes;
  // Passes skip holes; compacting only once they are half the list keeps a
  // mass removal (a scene unload, a picture's coins) linear.
  if (!l.iterating && static_cast<size_t>(l.holes) * 2 > l.items.size()) Compact(id);
}

void Engine::Compact(ListId id) {
  CallList& l = lists_[id];
  if (l.holes == 0 || l.iterating) return;
  size_t w = 0;
  for (size_t r = 0; r < l.items.size(); ++r) {
    if (Component* c = l.items[r]) {
      callSlots_[static_cast<size_t>(c->callSlot_)][id] = static_cast<int32_t>(w);
      l.items[w++] = c;
    }
  }
  l.items.resize(w);
  l.holes = 0;
}

template <class F>
void Engine::RunList(ListId id, F&& call) {
  CallList& l = lists_[id];
  ++l.iterating;
  // Components enabled during the pass join from the next pass on.
  size_t n = l.items.size();
  for (size_t i = 0; i < n; ++i) {
    Component* c = l.items[i];
    if (c && c->started_) call(*c);
  }
  --l.iterating;
  Compact(id);
}

void Engine::RunStarts() {
  CallList& l = lists_[kStart];
  // Starts may enable further components; run until none is waiting.
  while (!l.items.empty()) {
    std::vector<Component*> batch;
    batch.swap(l.items);
    l.holes = 0;
    for (Component* c : batch)
      if (c) SetListIndex(*c, kStart, -1);
    for (Component* c : batch) {
      if (!c || c->started_ || !c->live_) continue;
      c->started_ = true;
      Guarded("Start", *c, [&] { c->Start(); });
    }
  }
}

// ---------------------------------------------------------------------------
// Frame loop

void Engine::Frame(double realDt) {
  FrameBegin(realDt);
  FrameEnd();
}

void Engine::FrameBegin(double realDt) {
  Scope scope(*this);
  ++walking_;
  ++frameCount;
  unscaledDeltaTime = realDt;
  deltaTime = std::min(realDt, settings.maximumDeltaTime) * settings.timeScale;
  unscaledTime += realDt;
  time += deltaTime;

  PhysicsSteps();

  EachSystem([](EngineSystem& s) { s.BeginFrameInput(); });

  RunStarts();
  RunList(kUpdate, [](Component& c) { Guarded("Update", c, [&] { c.Update(); }); });
  tweens_->Update(TweenUpdate::Frame, deltaTime, unscaledDeltaTime);
  routines_->ResumeFrame();
  RunList(kLate, [](Component& c) { Guarded("LateUpdate", c, [&] { c.LateUpdate(); }); });
  --walking_;
}

void Engine::PhysicsSteps() {
  accumulator_ += deltaTime;
  const double step = settings.fixedDeltaTime;
  if (step <= 0) return;
  double frameDt = deltaTime;
  while (accumulator_ + kClockTolerance >= step) {
    accumulator_ -= step;
    inPhysicsStep = true;
    deltaTime = step;
    ++physicsStepCount;
    fixedTime += step;
    RunStarts();
    RunList(kFixed, [](Component& c) { Guarded("FixedUpdate", c, [&] { c.FixedUpdate(); }); });
    // Tweens on the physics step advance by the real time the step stands for.
    double real = settings.timeScale > 0 ? step / settings.timeScale : 0;
    tweens_->Update(TweenUpdate::Fixed, step, real);
    EachSystem([](EngineSystem& s) { s.BeforePhysicsStep(); });
    EachSystem([step](EngineSystem& s) { s.PhysicsStep(step); });
    EachSystem([](EngineSystem& s) { s.AfterPhysicsStep(); });
    routines_->ResumeFixedUpdate();
    inPhysicsStep = false;
    deltaTime = frameDt;
  }
  if (accumulator_ < 0) accumulator_ = 0;
}

void Engine::FrameEnd() {
  Scope scope(*this);
  ++walking_;
  routines_->ResumeEndOfFrame();
  ProcessDestroys();
  FreeRetired(kRetiredFreedPerFrame);
  --walking_;
  ProcessSceneLoad();
}

// ---------------------------------------------------------------------------
// Destroy

detail::OwnedList<GameObject>& Engine::SiblingsOf(GameObject& g) {
  return g.parent_ ? g.parent_->children_ : roots_;
}

GameObject& Engine::StandIn() {
  if (!standIn_) {
    standIn_.reset(new GameObject());
    standIn_->engine_ = static_cast<uint8_t>(tag());
    standIn_->name = "(no child)";
    standIn_->scene_ = 0;  // never live
  }
  Transform& t = standIn_->transform_;
  t.SetLocalPosition({});
  t.SetLocalRotation({});
  t.SetLocalScale({1, 1, 1});
  return *standIn_;
}

std::unique_ptr<GameObject> Engine::Detach(GameObject& g) {
  ++hierarchyEpoch_;
  auto& sib = SiblingsOf(g);
  for (size_t i = 0; i < sib.size(); ++i) {
    if (sib[i].get() == &g) {
      std::unique_ptr<GameObject> owned = std::move(sib[i]);
      sib.erase(sib.begin() + static_cast<long>(i));
      return owned;
    }
  }
  assert(!"Detach: object not found among its siblings");
  return nullptr;
}

// OnDestroy of everything in the tree, parents first. Handlers may move
// objects out of the tree (they then live on) or in; the tree is listed first
// and each object is checked to be still in it when its turn comes.
// Only objects with a handler are listed, and only branches that have one
// are walked: a picture's thousands of plain objects cost nothing.
void Engine::CallOnDestroy(GameObject& root) {
  std::vector<Ref<GameObject>> tree;
  std::vector<GameObject*> stack{&root};
  while (!stack.empty()) {
    GameObject* g = stack.back();
    stack.pop_back();
    if (g->componentCallbacks_ & detail::kOnDestroy) tree.emplace_back(g);
    for (size_t i = g->children_.size(); i-- > 0;)
      if (g->children_[i]->subtreeCallbacks_ & detail::kOnDestroy) stack.push_back(g->children_[i].get());
  }
  for (auto& ref : tree) {
    GameObject* g = ref.get();
    if (!g || !g->transform().IsChildOf(root.transform())) continue;
    for (size_t i = 0; i < g->components().size(); ++i) {
      Component& c = *g->components()[i];
      if (c.callbacks_ & detail::kOnDestroy) Guarded("OnDestroy", c, [&] { c.OnDestroy(); });
    }
  }
}

void Engine::ProcessDestroys() {
  // Handlers may destroy more; loop until the queues are empty.
  while (!destroyObjects_.empty() || !destroyComponents_.empty()) {
    auto components = std::move(destroyComponents_);
    destroyComponents_.clear();
    for (auto& ref : components) {
      Component* c = ref.get();
      if (!c) continue;
      GameObject& owner = c->gameObject();
      ComponentDeactivated(*c, true);
      if (c->awoken_ && (c->callbacks_ & detail::kOnDestroy)) Guarded("OnDestroy", *c, [&] { c->OnDestroy(); });
      auto& list = owner.components_;
      for (size_t i = 0; i < list.size(); ++i) {
        if (list[i].get() == c) {
          list.erase(list.begin() + static_cast<long>(i));
          break;
        }
      }
    }
    auto objects = std::move(destroyObjects_);
    destroyObjects_.clear();
    for (auto& ref : objects) {
      GameObject* g = ref.get();
      if (!g) continue;
      if (g->activeInHierarchy_) {
        g->activeSelf_ = false;
        g->RefreshActive();
      }
      CallOnDestroy(*g);
      std::unique_ptr<GameObject> owned = Detach(*g);
      // A root of the scene being unloaded is freed over the next frames;
      // its handles are released with the rest of its scene's.
      if (unloadingScene_ && !g->parent_ && g->scene_ == unloadingScene_) retired_.push_back(std::move(owned));
      owned.reset();
    }
  }
}

bool Engine::FreeRetired(size_t budget) {
  // Leaves first, one object at a time, so that a frame frees a bounded part.
  while (budget > 0 && !retired_.empty()) {
    GameObject& g = *retired_.back();
    if (!g.children_.empty()) {
      std::unique_ptr<GameObject> child = std::move(g.children_.back());
      g.children_.pop_back();
      retired_.push_back(std::move(child));
      continue;
    }
    retired_.pop_back();
    --budget;
  }
  return !retired_.empty();
}

// ---------------------------------------------------------------------------
// Scenes

void Engine::RegisterScene(std::string name, std::function<void()> builder) { builders_[std::move(name)] = std::move(builder); }

void Engine::LoadScene(std::string name) {
  if (!HasScene(name)) {
    Log::Error("LoadScene: no scene named '" + name + "'");
    return;
  }
  pendingScene_ = std::move(name);
  hasPendingScene_ = true;
}

void Engine::ProcessSceneLoad() {
  if (!hasPendingScene_) return;
  hasPendingScene_ = false;
  std::string name = std::move(pendingScene_);
  LoadNow(name);
}

void Engine::LoadSceneImmediately(const std::string& name) {
  // Unloading now would free what the frame (or the build) is walking.
  if (walking_ || building_) {
    Log::Warning("LoadSceneImmediately(\"" + name +
                 "\") inside a frame or a build: loading at the end of the frame, as LoadScene does");
    LoadScene(name);
    return;
  }
  LoadNow(name);
}

// The current scene goes at once for everything that can tell (OnDisable,
// OnDestroy, the call lists, physics, routines, handles); its objects are
// freed over the next frames, so that the reload does not pay for them.
void Engine::RetireScene() {
  const int old = sceneId_;
  unloadingScene_ = old;
  for (auto& r : roots_)
    if (r->scene_ == old) Destroy(r.get());
  ProcessDestroys();
  // What the walk did not visit still waits in the call lists.
  for (CallList& l : lists_) ++l.iterating;
  for (int id = 0; id < 4; ++id)
    for (Component*& c : lists_[id].items)
      if (c && c->owner_->sceneId() == old) {
        c->live_ = false;
        ListRemove(static_cast<ListId>(id), *c);
      }
  for (int id = 0; id < 4; ++id) {
    --lists_[id].iterating;
    Compact(static_cast<ListId>(id));
  }
  unloadingScene_ = 0;
  ++sceneId_;
  // Made by a handler during the unload: part of the scene being loaded.
  for (auto& r : roots_)
    if (r->scene_ == old) {
      r->scene_ = sceneId_;
      r->StampTree();
    }
  registry_.ReleaseScene(old);
}

void Engine::LoadNow(const std::string& name) {
  Scope scope(*this);
  auto it = builders_.find(name);
  if (it == builders_.end()) {
    Log::Error("LoadScene: no scene named '" + name + "'");
    return;
  }
  RetireScene();
  tweens_->DropDead();
  activeScene_ = name;
  std::function<void()> builder = it->second;
  BuildAndWake(builder);
}

void Engine::BuildAndWake(const std::function<void()>& build) {
  size_t first = roots_.size();
  ++building_;
  build();
  --building_;
  if (building_ == 0) WakeRoots(first);
}

void Engine::WakeRoots(size_t fromRoot) {
  // Roots made during the build may have been reordered; wake every root
  // that has components not yet awake, in sibling order.
  (void)fromRoot;
  std::vector<Ref<GameObject>> order;
  for (auto& r : roots_)
    if (r->scene_ != 0) order.emplace_back(r.get());
  for (auto& ref : order)
    if (GameObject* g = ref.get()) Wake(*g);
}

void Engine::Wake(GameObject& g) {
  if (!g.activeInHierarchy_) return;
  for (size_t i = 0; i < g.components_.size(); ++i) ComponentActivated(*g.components_[i]);
  // Waking is idempotent: after a callback moved children, start over.
  uint64_t epoch = hierarchyEpoch_;
  for (size_t i = 0; i < g.children_.size(); ++i) {
    Wake(*g.children_[i]);
    if (hierarchyEpoch_ != epoch) {
      epoch = hierarchyEpoch_;
      i = static_cast<size_t>(-1);
    }
  }
}

// ---------------------------------------------------------------------------

static double SnapDecimal(double v) { return std::round(v * 1e9) / 1e9; }

void Time::SetFixedDeltaTime(double seconds) { Engine::current().settings.fixedDeltaTime = SnapDecimal(seconds); }
void Time::SetMaximumDeltaTime(double seconds) { Engine::current().settings.maximumDeltaTime = SnapDecimal(seconds); }
void Time::SetTimeScale(double scale) { Engine::current().settings.timeScale = std::max(0.0, SnapDecimal(scale)); }
void Application::SetTargetFrameRate(int fps) { Engine::current().settings.targetFrameRate = fps; }
int Application::targetFrameRate() { return Engine::current().settings.targetFrameRate; }

}  // namespace bq
