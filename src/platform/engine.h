#pragma once
// The engine: one per game world (tests make one per case; several may live in
// one process). It owns every scene object and the registry of their handles,
// the frame loop, the clocks, routines and tweens, and the services it takes
// from the machine (storage, clock, SDKs, screen; see storage() below).
//
// Frame(realDt), in this order:
//  1. unscaledDeltaTime = realDt; deltaTime = min(realDt, maximumDeltaTime) * timeScale
//  2. physics steps while the accumulator holds a whole fixedDeltaTime: Start of
//     new components, FixedUpdate, tweens (by fixedDeltaTime / timeScale of real
//     time), the physics simulation, its trigger and contact callbacks, routines
//     waiting for the physics step
//  3. this frame's input becomes visible
//  4. Start of new components, Update, frame tweens, routines, LateUpdate
//  5. (the front end renders between Frame and EndFrame, see below)
//  6. end-of-frame routines, deferred destroys, a pending scene load
// Frame() runs 1-4 and then 6; a front end that renders calls
// FrameBegin(realDt), renders, then FrameEnd().
#include <algorithm>
#include <array>
#include <cassert>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/routine.h"
#include "platform/scene.h"

namespace bq {

class TweenManager;
class RoutineScheduler;
class Audio;
class PhotoPicker;
class DeviceFiles;
class TextEntry;
class Storage;
class AssetSource;
class WallClock;
class AnalyticsSdk;
class SocialSdk;
class JavaBridge;

namespace detail {
// The names behind tag ids and layer indices (see scene.h), one table per engine.
struct NameTables {
  std::vector<std::string> tags{"Untagged"};
  std::array<std::string, 32> layers;
  NameTables();
};

// Per-engine stores (Engine::Store): a slot holds one record of a type; the
// key numbers the types in the order a process first meets them.
struct StoreSlot {
  virtual ~StoreSlot() = default;
};
template <class T>
struct StoreOf final : StoreSlot {
  template <class F>
  explicit StoreOf(F&& make) : value(std::forward<F>(make)()) {}
  T value;
};
size_t NextStoreKey();
template <class T>
size_t StoreKey() {
  static const size_t key = NextStoreKey();
  return key;
}
}  // namespace detail

// A service plugged into the frame loop (physics, input); null by default.
class EngineSystem {
 public:
  virtual ~EngineSystem() = default;
  virtual void BeforePhysicsStep() {}          // push transform writes into the simulation
  virtual void PhysicsStep(double dt) { (void)dt; }
  virtual void AfterPhysicsStep() {}           // write poses back, dispatch events
  virtual void BeginFrameInput() {}            // step 3
  // A component stopped being live. Only for classes with OnEnable, OnDisable,
  // Start or a per-frame call, or that ran a routine: the engine does not
  // track the switching of the others (renderers, UI parts).
  virtual void OnComponentDisabled(Component&) {}
};

// Clocks are sums of many small steps: every comparison of the engine's
// clocks (physics steps, routine waits, tween ends) allows this much.
inline constexpr double kClockTolerance = 1e-7;

struct TimeSettings {
  double fixedDeltaTime = 0.02;
  double maximumDeltaTime = 1.0 / 3.0;
  double timeScale = 1.0;
  int targetFrameRate = -1;
};

class Engine {
 public:
  Engine();
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  // The engine the running code belongs to: the one whose Frame, build or
  // scene load is running, else the one a Scope names, else the only one
  // alive. With several alive and none made current it stops, naming them:
  // code that steps several worlds says which one it means with a Scope.
  static Engine& current();
  // Whether current() has an engine to answer.
  static bool exists();
  // This engine's tag among those alive (1-255), carried by its handles.
  uint32_t tag() const { return registry_.engineTag >> detail::Registry::kEngineShift; }
  // Makes an engine current for a block (stepping several worlds in turn).
  // At its end the engine made current before it is current again; when that
  // one was destroyed inside the block, none is made current.
  class Scope {
   public:
    explicit Scope(Engine& e);
    ~Scope();
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

   private:
    Engine* previous_;
    uint64_t previousSerial_;
  };

  // This engine's random stream (see random.h).
  uint32_t randomState[4] = {};

  // What this world takes from the machine: the platform seam's services that
  // the simulation calls. Each engine has its own; a new engine has the
  // headless ones: a data folder in memory (MemoryStorage; only a program's
  // runner puts one on the disk), a clock standing at the
  // epoch, SDKs writing JSON lines into its data folder, no Java bridge, a
  // 540x960 screen, not in an editor.
  Storage& storage() { return *storage_; }
  // Null: a fresh MemoryStorage. The old storage's onChanged
  // moves to the new one unless that has its own.
  void SetStorage(std::unique_ptr<Storage> storage);
  // The game's read-only files (asset_source.h); a DiskAssets of the
  // default folder until another is installed (null restores that).
  AssetSource& assetSource();
  void SetAssetSource(std::unique_ptr<AssetSource> source);
  WallClock& clock() { return *clock_; }
  // Null: the NullClock.
  void SetClock(std::unique_ptr<WallClock> clock);
  // SDKs and the bridge are installed by pointer: the caller keeps ownership
  // and installs null (the default) before destroying what it installed.
  AnalyticsSdk& analytics() { return analytics_ ? *analytics_ : *ownAnalytics_; }
  void SetAnalytics(AnalyticsSdk* sdk) { analytics_ = sdk; }
  SocialSdk& social() { return social_ ? *social_ : *ownSocial_; }
  void SetSocial(SocialSdk* sdk) { social_ = sdk; }
  JavaBridge* java() const { return java_; }
  void SetJava(JavaBridge* bridge) { java_ = bridge; }
  // The drawable area in pixels; the front end keeps it up to date.
  struct ScreenSize {
    int width = 540, height = 960;
  } screen;
  bool isEditor = false;
  // Tag and layer names (scene.h reads them through TagName and Layers).
  detail::NameTables& names() { return names_; }

  void Frame(double realDt);
  void FrameBegin(double realDt);
  void FrameEnd();

  // Clocks, in seconds. `time` and `deltaTime` are scaled; during a physics
  // step deltaTime is the step length.
  TimeSettings settings;
  double time = 0, unscaledTime = 0, fixedTime = 0;
  double deltaTime = 0, unscaledDeltaTime = 0;
  int64_t frameCount = 0;
  int64_t physicsStepCount = 0;
  bool inPhysicsStep = false;

  // The engine's own schedulers (their headers are internal).
  RoutineScheduler& routines() { return *routines_; }
  TweenManager& tweens() { return *tweens_; }
  size_t activeTweenCount() const;
  size_t runningRoutineCount() const;

  // Sound: the installed back end; a silent NullAudio unless a front end
  // installed another (null restores the silent one).
  Audio& audio() { return *audio_; }
  void SetAudio(std::unique_ptr<Audio> audio);
  // The device's photo picker (photo_picker.h); null where there is none.
  PhotoPicker* photoPicker() { return photoPicker_.get(); }
  void SetPhotoPicker(std::unique_ptr<PhotoPicker> picker);
  // The device's share sheet or clipboard, downloads and file chooser (platform/device_files.h); null where
  // there are none.
  DeviceFiles* deviceFiles() { return deviceFiles_.get(); }
  void SetDeviceFiles(std::unique_ptr<DeviceFiles> files);
  // The device's keyboard for a line of text (platform/text_entry.h); null where there is none.
  TextEntry* textEntry() { return textEntry_.get(); }
  void SetTextEntry(std::unique_ptr<TextEntry> entry);

  // Systems are called in the order added, one added during a call of the
  // systems included; the engine does not own them.
  void AddSystem(EngineSystem* s) { systems_.push_back(s); }
  void RemoveSystem(EngineSystem* s);

  // Scenes: named builders, loaded at the end of the frame.
  void RegisterScene(std::string name, std::function<void()> builder);
  void LoadScene(std::string name);
  // Builds and wakes a scene now (start-up; tests). Inside a frame or a build
  // it warns and defers to the frame's end, as LoadScene does.
  void LoadSceneImmediately(const std::string& name);
  bool HasScene(const std::string& name) const { return builders_.count(name) != 0; }
  const std::string& activeSceneName() const { return activeScene_; }
  int activeSceneId() const { return sceneId_; }

  // Builds a scene-like group of objects in one go: Awake of everything made
  // inside `build` runs after it returns, in hierarchy order.
  void BuildAndWake(const std::function<void()>& build);

  // Data that outlives scene loads: one record of each type per engine, made on
  // first use and destroyed with the engine, newest first. The type is the key,
  // so give each store a type of its own (a struct in the file that uses it),
  // never a general one such as a map that another file could store too.
  // Made by `make()`, which returns a T, or else by T(Engine&) or T().
  template <class T, class F>
  T& Store(F&& make);
  template <class T>
  T& Store();
  // Forgets this engine's T; the next Store<T>() makes a new one.
  template <class T>
  void DropStore();

  // Root objects of every scene, in sibling order.
  const detail::OwnedList<GameObject>& roots() const { return roots_; }
  size_t objectCount() const;

  // An unloaded scene is gone at once for everything that can see it, and its
  // objects are freed at the end of the frames that follow, this many a frame.
  static constexpr size_t kRetiredFreedPerFrame = 2048;
  // Frees up to `budget` objects of unloaded scenes; whether any are left.
  bool FreeRetired(size_t budget = SIZE_MAX);

 private:
  friend class GameObject;
  friend class Component;
  friend class Transform;
  friend GameObject& CreateTemplate(std::string);
  friend GameObject& Instantiate(const GameObject&, Transform*);
  friend void Destroy(GameObject*);
  friend void Destroy(Component*);
  friend void DontDestroyOnLoad(GameObject&);

  // Makes e (or none) the engine made current, and sets the registry of the
  // engine current() answers.
  static void SetCurrent(Engine* e);
  static Engine* Answer();
  std::string Describe() const;  // for the message of current()
  friend detail::Registry& detail::NoCurrentRegistry();

  struct CallList {
    std::vector<Component*> items;
    int holes = 0;
    int iterating = 0;
  };
  enum ListId { kFixed = 0, kUpdate = 1, kLate = 2, kStart = 3 };

  void ComponentActivated(Component& c);
  void ComponentDeactivated(Component& c, bool objectDeactivated);
  // A component's index in each call list (-1: not in it), kept in a record
  // only while it is in one, so that components outside every list (most of
  // a picture) carry just the record's number.
  int32_t ListIndex(const Component& c, ListId id) const;
  void SetListIndex(Component& c, ListId id, int32_t index);
  void ListAdd(ListId id, Component& c);
  void ListRemove(ListId id, Component& c);
  void Compact(ListId id);
  template <class F> void RunList(ListId id, F&& call);
  template <class F> void EachSystem(F&& call);
  void RunStarts();
  void PhysicsSteps();
  void ProcessDestroys();
  void CallOnDestroy(GameObject& root);
  void ProcessSceneLoad();
  void RetireScene();
  void LoadNow(const std::string& name);
  void WakeRoots(size_t fromRoot);
  void Wake(GameObject& g);
  std::unique_ptr<GameObject> Detach(GameObject& g);
  detail::OwnedList<GameObject>& SiblingsOf(GameObject& g);
  // What GetChild answers for an index out of range: in no scene, never live.
  GameObject& StandIn();

  // First, so that it is the last to go: every object releases its slot here.
  detail::Registry registry_;
  detail::NameTables names_;
  std::unique_ptr<Storage> storage_;
  std::unique_ptr<AssetSource> assetSource_;
  std::unique_ptr<WallClock> clock_;
  std::unique_ptr<AnalyticsSdk> ownAnalytics_;
  std::unique_ptr<SocialSdk> ownSocial_;
  AnalyticsSdk* analytics_ = nullptr;
  SocialSdk* social_ = nullptr;
  JavaBridge* java_ = nullptr;
  std::unique_ptr<RoutineScheduler> routines_;
  std::unique_ptr<TweenManager> tweens_;
  std::unique_ptr<Audio> audio_;
  std::unique_ptr<PhotoPicker> photoPicker_;
  std::unique_ptr<DeviceFiles> deviceFiles_;
  std::unique_ptr<TextEntry> textEntry_;
  std::vector<EngineSystem*> systems_;
  int systemWalks_ = 0;
  CallList lists_[4];
  std::vector<std::array<int32_t, 4>> callSlots_;
  std::vector<int32_t> freeCallSlots_;
  detail::OwnedList<GameObject> roots_;
  std::vector<Ref<GameObject>> destroyObjects_;
  std::vector<Ref<Component>> destroyComponents_;
  std::map<std::string, std::function<void()>> builders_;
  std::vector<std::unique_ptr<detail::StoreSlot>> stores_;  // by detail::StoreKey<T>()
  std::vector<size_t> storeOrder_;                            // keys in the order made
  std::string activeScene_;
  std::string pendingScene_;
  bool hasPendingScene_ = false;
  int sceneId_ = 2;
  int building_ = 0;
  int walking_ = 0;  // inside a frame's passes, where a scene must not be freed
  double accumulator_ = 0;
  // Never reused in a process (an address or a tag may be): tells whether
  // the engine a Scope saw is still the one at that address.
  uint64_t serial_ = 0;
  static Engine* Alive(Engine* e, uint64_t serial);
  Engine* older_ = nullptr;  // engines alive, newest last
  Engine* newer_ = nullptr;
  uint64_t hierarchyEpoch_ = 0;  // bumped by every move of an object among siblings
  int unloadingScene_ = 0;  // the scene being unloaded; 0 (the template store, never unloaded) for none
  std::vector<std::unique_ptr<GameObject>> retired_;  // unloaded, not yet freed
  std::unique_ptr<GameObject> standIn_;
};

template <class T, class F>
T& Engine::Store(F&& make) {
  const size_t key = detail::StoreKey<T>();
  if (key < stores_.size() && stores_[key]) {
    // The slot at T's key was made as a StoreOf<T>, here and nowhere else.
    assert(dynamic_cast<detail::StoreOf<T>*>(stores_[key].get()));
    return static_cast<detail::StoreOf<T>&>(*stores_[key]).value;
  }
  // Made before it is placed: a record's make may open other stores.
  auto slot = std::make_unique<detail::StoreOf<T>>(std::forward<F>(make));
  T& value = slot->value;
  if (key >= stores_.size()) stores_.resize(key + 1);
  assert(!stores_[key] && "a store's make opened the same store");
  stores_[key] = std::move(slot);
  storeOrder_.push_back(key);
  return value;
}

template <class T>
T& Engine::Store() {
  if constexpr (std::is_constructible_v<T, Engine&>) return Store<T>([this] { return T(*this); });
  else return Store<T>([] { return T(); });
}

template <class T>
void Engine::DropStore() {
  const size_t key = detail::StoreKey<T>();
  if (key >= stores_.size() || !stores_[key]) return;
  stores_[key].reset();
  storeOrder_.erase(std::find(storeOrder_.begin(), storeOrder_.end(), key));
}

// Static access to the current engine's clocks and settings, for behaviour code.
namespace Time {
inline float deltaTime() { return static_cast<float>(Engine::current().deltaTime); }
inline float unscaledDeltaTime() { return static_cast<float>(Engine::current().unscaledDeltaTime); }
inline float time() { return static_cast<float>(Engine::current().time); }
inline float unscaledTime() { return static_cast<float>(Engine::current().unscaledTime); }
inline float fixedDeltaTime() { return static_cast<float>(Engine::current().settings.fixedDeltaTime); }
inline float timeScale() { return static_cast<float>(Engine::current().settings.timeScale); }
inline float maximumDeltaTime() { return static_cast<float>(Engine::current().settings.maximumDeltaTime); }
inline int64_t frameCount() { return Engine::current().frameCount; }
// Setters snap float noise back to the decimal the caller meant (0.02f is
// 0.0199999995), so that 160 steps of 0.02 add up to 3.2 exactly.
void SetFixedDeltaTime(double seconds);
void SetMaximumDeltaTime(double seconds);
void SetTimeScale(double scale);
}  // namespace Time

namespace Application {
void SetTargetFrameRate(int fps);
int targetFrameRate();
}  // namespace Application

namespace SceneManager {
inline void LoadScene(std::string name) { Engine::current().LoadScene(std::move(name)); }
}  // namespace SceneManager

}  // namespace bq
