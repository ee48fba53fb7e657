#include "content/main_scene.h"

#include "analytics/fb_analytics.h"
#include "analytics/ga.h"
#include "content/assets.h"
#include "content/imported_levels.h"
#include "content/layout.h"
#include "content/level_template.h"
#include "content/sounds.h"
#include "game/beed_map.h"
#include "game/game_manager.h"
#include "game/game_sound.h"
#include "motion/infinity_control.h"
#include "motion/racer_camera.h"
#include "picture/box.h"
#include "platform/audio.h"
#include "platform/engine.h"
#include "platform/joystick.h"
#include "platform/log.h"
#include "platform/particles.h"
#include "platform/physics.h"
#include "platform/render.h"
#include "platform/resources.h"
#include "platform/ui.h"
#include "player/ball.h"
#include "player/ball_pool_object.h"
#include "player/player.h"
#include "ui/base_screen.h"
#include "ui/default_object_pool.h"
#include "ui/mute_toggle.h"
#include "ui/ui_manager.h"

namespace bq {

namespace {

// Tuning, one place per object.
constexpr int kBallPoolQuantity = 30;  // capacity 10 on the back plus balls in flight
constexpr float kCharacterSpeed = 6;

const Color kGround = Color::FromBytes(126, 196, 120);
const Color kMat = Color::FromBytes(214, 222, 232);  // cool grey, so white beads still stand out
const Color kCrate = Color::FromBytes(214, 170, 112);
const Color kBin = Color::FromBytes(96, 110, 128);
const Color kCharacter = Color::FromBytes(255, 140, 66);
const Color kUiText = Color::FromBytes(255, 255, 255);
const Color kUiDark = Color::FromBytes(36, 42, 60);

GameObject& Make(const char* name, Transform* parent, Vector3 localPos = {}) {
  GameObject& g = GameObject::Create(name, parent);
  g.transform().SetLocalPosition(localPos);
  return g;
}

MeshRenderer& Mesh(GameObject& g, const char* mesh, Color c, Vector3 scale = Vector3::one()) {
  MeshRenderer& r = g.AddComponent<MeshRenderer>();
  r.mesh = mesh;
  r.material.color = c;
  g.transform().SetLocalScale(scale);
  return r;
}

// A UI element under `parent` with its rectangle.
RectTransform& Element(GameObject*& out, const char* name, Transform& parent, Vector2 anchorMin, Vector2 anchorMax,
                       Vector2 pos, Vector2 size, Vector2 pivot = {0.5f, 0.5f}) {
  GameObject& g = GameObject::Create(name, &parent);
  g.layer = Layers::UI;
  RectTransform& rt = g.AddComponent<RectTransform>();
  rt.anchorMin = anchorMin;
  rt.anchorMax = anchorMax;
  rt.pivot = pivot;
  rt.SetAnchoredPosition(pos);
  rt.sizeDelta = size;
  out = &g;
  return rt;
}

Text& Label(Transform& parent, const char* name, Vector2 anchor, Vector2 pos, Vector2 size, const std::string& text,
            float fontSize, Color color = kUiText) {
  GameObject* g;
  Element(g, name, parent, anchor, anchor, pos, size);
  Text& t = g->AddComponent<Text>();
  t.text = text;
  t.fontSize = fontSize;
  t.color = color;
  return t;
}

Image& Picture(Transform& parent, const char* name, Vector2 anchor, Vector2 pos, Vector2 size, Color color,
               const char* sprite = "") {
  GameObject* g;
  Element(g, name, parent, anchor, anchor, pos, size);
  Image& img = g->AddComponent<Image>();
  img.color = color;
  img.sprite = sprite;
  return img;
}

// A world-space label over a zone: text at a world offset, facing the camera.
GameObject& WorldCanvas(const char* name, Transform& parent, Vector3 localPos) {
  GameObject& g = Make(name, &parent, localPos);
  g.layer = Layers::UI;
  g.AddComponent<Canvas>().renderMode = RenderMode::WorldSpace;
  return g;
}

template <class T>
GameObject& Screen(Transform& canvas, const char* name, UIScreen which, T** out) {
  GameObject* g;
  Element(g, name, canvas, {0, 0}, {1, 1}, {0, 0}, {0, 0});
  g->AddComponent<CanvasGroup>();
  T& s = g->AddComponent<T>();
  s.screen = which;
  if (out) *out = &s;
  return *g;
}

Button& ButtonWithLabel(Transform& parent, const char* name, Vector2 pos, const char* text, Color color) {
  GameObject* g;
  Element(g, name, parent, {0.5f, 0.5f}, {0.5f, 0.5f}, pos, {520, 150});
  Image& bg = g->AddComponent<Image>();
  bg.color = color;
  bg.sprite = "rounded";
  Button& b = g->AddComponent<Button>();
  b.onClick.AddListener([] { GameSound::Tap(); });
  Label(g->transform(), "Text", {0.5f, 0.5f}, {0, 0}, {520, 150}, text, 72);
  return b;
}

// ---------------------------------------------------------------------------

struct Built {
  Transform* character = nullptr;
  RacerCamera* rig = nullptr;
  Camera* camera = nullptr;
  Joystick* joystick = nullptr;
  UIManager* ui = nullptr;
  Image* progressImg = nullptr;
  Text* progressTxt = nullptr;
  std::vector<Ref<Box>> boxes;
  ParticleSystem* confetti = nullptr;
};

void BuildGround() {
  GameObject& ground = Make("Ground", nullptr, {0, -0.05f, 2});
  Mesh(ground, "ground", kGround, {40, 0.1f, 60}).castShadows = false;
}

void BuildPictureArea() {
  GameObject& zone = Make("PictureArea", nullptr, Layout::kPictureCentre);
  zone.tag = "RingDrop";
  BoxCollider& c = zone.AddComponent<BoxCollider>();
  c.isTrigger = true;
  c.size = Layout::kPictureZoneSize;
  Make("DeliveryPoint", &zone.transform(), Layout::kDeliveryPoint - Layout::kPictureCentre);
  GameObject& mat = Make("Mat", &zone.transform(), {0, -0.04f, 0});
  Mesh(mat, "cube", kMat, {Layout::kPictureZoneSize.x, 0.04f, Layout::kPictureZoneSize.z}).castShadows = false;
}

Box& BuildZoneBox(const char* name, const char* tag, Vector3 centre, Vector3 zoneSize, const char* mesh, Color color,
                  bool labels) {
  GameObject& g = Make(name, nullptr, centre);
  g.tag = tag;
  BoxCollider& c = g.AddComponent<BoxCollider>();
  c.isTrigger = true;
  c.size = zoneSize;
  c.center = {0, zoneSize.y / 2, 0};
  Box& box = g.AddComponent<Box>();
  Make("BallPoint", &g.transform(), {0, 0.4f, 0});
  GameObject& boundary = Make("Boundary", &g.transform());
  box.boundary = &boundary.transform();
  GameObject& skin = Make("Skin", &boundary.transform(), {0, 0.35f, 0});
  box.skin = &Mesh(skin, mesh, color, {zoneSize.x * 0.78f, 0.7f, zoneSize.z * 0.78f});
  // Standing spots inside the zone, on its near side.
  box.spot1 = &Make("Spot1", &g.transform(), {-zoneSize.x * 0.28f, 0, -zoneSize.z * 0.3f}).transform();
  box.spot2 = &Make("Spot2", &g.transform(), {zoneSize.x * 0.28f, 0, -zoneSize.z * 0.3f}).transform();
  if (labels) {
    GameObject& canvas = WorldCanvas("Labels", boundary.transform(), {0, 1.0f, 0});
    GameObject* el;
    Element(el, "Border", canvas.transform(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {2.3f, 2.3f});
    Image& border = el->AddComponent<Image>();
    border.sprite = "ring";
    border.fillMethod = FillMethod::Radial360;
    border.SetFillAmount(0);
    box.border = &border;
    box.numberTxt = &Label(canvas.transform(), "Number", {0.5f, 0.5f}, {0, 0.15f}, {2, 1}, "0", 1.1f, kUiDark);
    box.percentTxt = &Label(canvas.transform(), "Percent", {0.5f, 0.5f}, {0, -0.55f}, {2, 0.6f}, "00%", 0.5f, kUiDark);
    Image& lock = Picture(canvas.transform(), "Lock", {0.5f, 0.5f}, {0, 0.1f}, {1.4f, 1.4f},
                          Color::FromBytes(60, 60, 70, 220), "lock");
    box.lockImg = &lock;
    lock.gameObject().SetActive(false);
  }
  return box;
}

void BuildBoxes(Built& b) {
  for (int i = 0; i < Layout::kBoxCount; ++i) {
    Vector3 centre{Layout::kBoxColumnX[i % 4], 0, Layout::kBoxRowZ[i / 4]};
    std::string name = "Box" + std::to_string(i + 1);
    Box& box = BuildZoneBox(name.c_str(), "RingBox", centre, Layout::kBoxZoneSize, "box", kCrate, true);
    b.boxes.emplace_back(&box);
  }
  BuildZoneBox("RecycleBin", "RecycleBin", Layout::kBinCentre, Layout::kBinZoneSize, "bin", kBin, false);
}

void BuildCharacter(Built& b) {
  GameObject& c = Make("Character", nullptr, Layout::kCharacterStart);
  c.layer = Layers::NameToLayer("Player");
  c.tag = "Player";
  Rigidbody& rb = c.AddComponent<Rigidbody>();
  rb.SetUseGravity(false);
  rb.SetConstraints(RigidbodyConstraints::FreezePositionY | RigidbodyConstraints::FreezeRotationX |
                    RigidbodyConstraints::FreezeRotationZ);
  CapsuleCollider& col = c.AddComponent<CapsuleCollider>();
  col.radius = 0.4f;
  col.height = 1.6f;
  col.center = {0, 0.8f, 0};
  InfinityControl& ic = c.AddComponent<InfinityControl>();
  ic.mode = InfinityControl::Mode::Rigidbody;
  ic.speed = kCharacterSpeed;
  ic.joystick = b.joystick;
  Animator& anim = c.AddComponent<Animator>();
  Player& p = c.AddComponent<Player>();
  p.collectionMode = Player::CollectionMode::CARRY;
  p.animator = &anim;
  GameObject& body = Make("Body", &c.transform());
  Mesh(body, "character", kCharacter);
  GameObject& holder = Make("Holder", &c.transform(), {0, 1.25f, -0.45f});
  p.holder = &holder.transform();
  GameObject& marker = Make("MaxIndicator", nullptr);
  Mesh(marker, "marker", Color::FromBytes(255, 80, 80));
  marker.SetActive(false);
  p.maxIndicator = &marker.transform();
  p.coinTarget = &Make("CoinStack", nullptr).transform();
  p.progressImg = b.progressImg;
  p.progressTxt = b.progressTxt;
  GameObject& camTarget = Make("CoinCamTarget", &b.camera->transform(), {2.6f, 5.8f, 12});
  p.coinCamTarget = &camTarget.transform();
  b.character = &c.transform();
}

void BuildCamera(Built& b) {
  GameObject& rigObj = Make("CameraRig", nullptr, Layout::kCharacterStart);
  RacerCamera& rig = rigObj.AddComponent<RacerCamera>();
  rig.follow = true;
  rig.cameraSmoothTime = 0.25f;
  rig.navigLimited = true;
  rig.minLimit = {-2.0f, 0, -2.0f};
  rig.maxLimit = {2.0f, 0, 1.0f};
  rig.lockYPosition = true;
  // Framed for a 9:16 portrait screen. Playing, at rest: the bin, both box
  // rows and the whole picture in view, clear of the HUD bar and the edges.
  // At the end (the rig then stops at its forward limit): the largest
  // picture whole, between the title and the "next" button.
  RacerCamera::CameraLocation play{RacerCamera::CameraType::LAUNCH, {0, 27, -13.5f}, {62, 0, 0}, 56};
  RacerCamera::CameraLocation end{RacerCamera::CameraType::END, {0, 34, -3.5f}, {70, 0, 0}, 45};
  rig.cameraLocations = {play, end};
  GameObject& camObj = Make("Main Camera", &rigObj.transform(), play.position);
  camObj.tag = "MainCamera";
  camObj.transform().SetLocalEulerAngles(play.rotation);
  Camera& cam = camObj.AddComponent<Camera>();
  cam.fieldOfView = play.fov;
  b.rig = &rig;
  b.camera = &cam;
}

void BuildConfetti(Built& b) {
  GameObject& g = Make("Confetti", nullptr, {0, 9, Layout::kPictureCentre.z - 3});
  auto setup = [](ParticleSystem& ps, Color a, Color c) {
    ps.loop = false;
    ps.duration = 1.5f;
    ps.startLifetime = 2.6f;
    ps.startSpeed = 9;
    ps.startSize = 0.32f;
    ps.gravityModifier = 0.55f;
    ps.burstCount = 90;
    ps.rateOverTime = 0;
    ps.SetStartColorRandomBetween(a, c);
  };
  ParticleSystem& ps = g.AddComponent<ParticleSystem>();
  setup(ps, Color::FromBytes(255, 70, 110), Color::FromBytes(255, 214, 60));
  GameObject& child = Make("ConfettiBlue", &g.transform());
  setup(child.AddComponent<ParticleSystem>(), Color::FromBytes(60, 170, 255), Color::FromBytes(120, 230, 140));
  b.confetti = &ps;
}

// The reward label, made once per engine: templates outlive scene loads.
GameObject& PlusOneTemplate() {
  struct Shared {
    Ref<GameObject> t;
  };
  Shared& shared = Engine::current().Asset<Shared>("content.plusOne", [] { return new Shared(); });
  if (shared.t) return *shared.t;
  GameObject& plusTpl = CreateTemplate("PlusOne");
  plusTpl.layer = Layers::UI;
  plusTpl.AddComponent<RectTransform>().sizeDelta = {200, 90};
  plusTpl.AddComponent<CanvasGroup>();
  PlusOne& plus = plusTpl.AddComponent<PlusOne>();
  const char* rewards[] = {"+1", "-1", "+20", "+30"};
  for (const char* r : rewards) {
    GameObject& img = GameObject::Create(r, &plusTpl.transform());
    img.layer = Layers::UI;
    img.AddComponent<RectTransform>().sizeDelta = {200, 90};
    Image& picture = img.AddComponent<Image>();
    picture.color = Color::FromBytes(255, 214, 60);
    picture.sprite = r;
    plus.images.emplace_back(&picture);
  }
  shared.t = &plusTpl;
  return plusTpl;
}

void BuildUI(Built& b) {
  GameObject& canvasObj = Make("Canvas", nullptr);
  canvasObj.layer = Layers::UI;
  Canvas& canvas = canvasObj.AddComponent<Canvas>();
  canvas.renderMode = RenderMode::ScreenSpaceOverlay;
  RectTransform& root = canvasObj.AddComponent<RectTransform>();
  root.anchorMin = {0, 0};
  root.anchorMax = {1, 1};
  UIManager& ui = canvasObj.AddComponent<UIManager>();
  Transform& ct = canvasObj.transform();

  // HUD, always visible over the screens.
  GameObject* hud;
  Element(hud, "HUD", ct, {0, 0}, {1, 1}, {0, 0}, {0, 0});
  Transform& h = hud->transform();
  Picture(h, "TopBar", {0.5f, 1}, {0, -95}, {1080, 190}, Color::FromBytes(36, 42, 60, 120));
  ui.levelTxt = &Label(h, "Level", {0.5f, 1}, {0, -70}, {600, 100}, "LEVEL 1", 64);
  Picture(h, "CoinIcon", {1, 1}, {-290, -70}, {70, 70}, Color::FromBytes(255, 196, 38), "disc");
  ui.coinsTxt = &Label(h, "Coins", {1, 1}, {-140, -70}, {220, 90}, "0000", 60);
  ui.cashTarget = Picture(h, "CashTarget", {1, 1}, {-290, -70}, {10, 10}, Color::clear()).gameObject().GetComponent<RectTransform>();
  Picture(h, "ProgressBack", {0.5f, 1}, {0, -155}, {640, 36}, Color::FromBytes(255, 255, 255, 90), "rounded");
  Image& fill = Picture(h, "ProgressFill", {0.5f, 1}, {0, -155}, {640, 36}, Color::FromBytes(120, 220, 110), "rounded");
  fill.fillMethod = FillMethod::Horizontal;
  fill.SetFillAmount(0);
  b.progressImg = &fill;
  b.progressTxt = &Label(h, "ProgressText", {0.5f, 1}, {410, -155}, {140, 60}, "00%", 42);

  // Prompts (hidden until game logic asks for them).
  ui.swipeToTxt = &Label(h, "TapPrompt", {0.5f, 0}, {0, 420}, {900, 100}, "", 56);
  ui.tapTapTxt = &Label(h, "TapTapPrompt", {0.5f, 0}, {0, 540}, {900, 100}, "", 56);
  ui.tutorialTxt = &Label(h, "Tutorial", {0.5f, 0.5f}, {0, 300}, {900, 120}, "", 52);
  ui.ruleTxt = &Label(h, "Rule", {0.5f, 0.5f}, {0, 180}, {900, 120}, "", 44);
  ui.complimentTxt = &Label(h, "Compliment", {0.5f, 0.5f}, {0, 420}, {900, 140}, "", 90);
  ui.complimentTxt->color.a = 0;
  for (Text* t : {ui.swipeToTxt.get(), ui.tapTapTxt.get(), ui.tutorialTxt.get(), ui.ruleTxt.get()})
    t->gameObject().SetActive(false);
  ui.handIcon = &Picture(h, "Hand", {0.5f, 0}, {0, 300}, {120, 120}, Color::white(), "hand");
  ui.handIcon->gameObject().SetActive(false);
  ui.handStart = &Make("HandStart", &h, {340, 300, 0}).transform();
  ui.handEnd = &Make("HandEnd", &h, {740, 300, 0}).transform();

  // Screens, descendants of the UI manager and active at Init.
  MenuPanel* menu;
  GameObject& m = Screen(ct, "MenuPanel", UIScreen::MENU_PANEL, &menu);
  Label(m.transform(), "Title", {0.5f, 0.5f}, {0, 380}, {1000, 180}, "BRAMBLEQUAY", 110);
  Label(m.transform(), "Hint", {0.5f, 0.5f}, {0, 250}, {1000, 90}, "fill the picture with beads", 48);
  Label(m.transform(), "Tap", {0.5f, 0}, {0, 330}, {900, 120}, "TAP TO PLAY", 76);
  GamePanel* game;
  Screen(ct, "GamePanel", UIScreen::GAME_PLAY_PANEL, &game);
  LevelCompletePanel* complete;
  GameObject& lc = Screen(ct, "LevelCompletePanel", UIScreen::LEVEL_COMPLETE_PANEL, &complete);
  Picture(lc.transform(), "Shade", {0.5f, 0.5f}, {0, 0}, {1080, 2400}, Color::FromBytes(20, 24, 40, 110));
  ui.levelCompleteTxt = &Label(lc.transform(), "Title", {0.5f, 0.5f}, {0, 420}, {1000, 160}, "LEVEL COMPLETE!", 96);
  Ref<LevelCompletePanel> rc = complete;
  ButtonWithLabel(lc.transform(), "NextButton", {0, -520}, "NEXT", Color::FromBytes(90, 200, 90))
      .onClick.AddListener([rc] {
        if (rc) rc->OnClickNextBtn();
      });
  LevelFailedPanel* failed;
  GameObject& lf = Screen(ct, "LevelFailedPanel", UIScreen::LEVEL_FAILED_PANEL, &failed);
  Label(lf.transform(), "Title", {0.5f, 0.5f}, {0, 420}, {1000, 160}, "TRY AGAIN", 96);
  Ref<LevelFailedPanel> rf = failed;
  ButtonWithLabel(lf.transform(), "RetryButton", {0, -520}, "RETRY", Color::FromBytes(230, 110, 80))
      .onClick.AddListener([rf] {
        if (rf) rf->OnClickRetry();
      });

  // The sound switch, top left in the bar, over every screen so that it works on each.
  GameObject* mute;
  Element(mute, "MuteButton", ct, {0, 1}, {0, 1}, {95, -95}, {120, 120});
  MuteToggle& toggle = mute->AddComponent<MuteToggle>();
  toggle.icon = &mute->AddComponent<Image>();
  toggle.icon->sprite = "speaker";
  toggle.icon->color = Color::white();
  Ref<MuteToggle> rt = &toggle;
  mute->AddComponent<Button>().onClick.AddListener([rt] {
    if (rt) rt->Toggle();
  });

  // Reward labels.
  GameObject* poolObj;
  Element(poolObj, "PlusOnePool", ct, {0, 0}, {0, 0}, {0, 0}, {0, 0});
  DefaultObjectPool& pool = poolObj->AddComponent<DefaultObjectPool>();
  GameObject& plusTpl = PlusOneTemplate();
  pool.objectToPool = &plusTpl;
  pool.poolCapacity = 6;
  ui.plusOnePool = &pool;

  // The joystick, over everything.
  GameObject* stick;
  Element(stick, "Joystick", ct, {0, 0}, {1, 1}, {0, 0}, {0, 0});
  b.joystick = &stick->AddComponent<Joystick>();
  b.ui = &ui;
}

}  // namespace

BallPoolObject& BallPoolAsset() {
  return Engine::current().Asset<BallPoolObject>("content.ballPool", [] {
    auto* pool = new BallPoolObject();
    GameObject& split = CreateTemplate("BallSplit");
    Mesh(split, "ball", Color::white(), Vector3::one() * 0.3f);
    GameObject& ball = CreateTemplate("Ball");
    ball.layer = Layers::NameToLayer("Ball");
    Mesh(ball, "ball", Color::white());
    ball.AddComponent<Ball>().ballTemplate = &split;
    pool->ballTemplate = &ball;
    pool->quantity = kBallPoolQuantity;
    return pool;
  });
}

const BeedMapSortObject& CatalogueAsset(std::string* error) {
  struct Holder {
    BeedMapSortObject catalogue;
    std::string error;
  };
  Holder& h = Engine::current().Asset<Holder>("content.catalogue", [] {
    auto* holder = new Holder();
    if (!LoadCatalogue(Assets::Dir() + "/Levels/catalogue.json", holder->catalogue, holder->error))
      holder->catalogue = {};
    return holder;
  });
  if (error) *error = h.error;
  return h.catalogue;
}

StartupSettings& Startup() {
  static StartupSettings s;
  return s;
}

static void BuildMain() {
  Built b;
  BuildGround();
  BuildPictureArea();
  BuildBoxes(b);
  BuildCamera(b);
  BuildUI(b);
  BuildCharacter(b);
  b.rig->playerBody = b.character;
  BuildConfetti(b);
  Make("GA", nullptr).AddComponent<GA>();
  Make("FBAnalytics", nullptr).AddComponent<FBAnalytics>();

  // Last, so that every other object is awake when its start-up runs.
  GameManager& gm = Make("GameManager", nullptr).AddComponent<GameManager>();
  gm.player = &b.character->gameObject();
  gm.ui = b.ui;
  gm.confettiPS = b.confetti;
  gm.racerCamera = b.rig;
  gm.ballPoolObject = &BallPoolAsset();
  gm.boxes = b.boxes;
  gm.levelSorter = &CatalogueAsset();
  gm.clearAll = Startup().clearAll;
  gm.testMode = Startup().testMode;
  gm.testLevel = Startup().testLevel;
  gm.picture = Startup().picture;
}

void RegisterContent() {
  Engine::current().RegisterScene("Main", BuildMain);
  RegisterSounds(Engine::current().audio());
  Resources::RegisterLoader("Levels", [](const std::string& name, std::string& error) { return LoadLevelTemplate(name, error); });
  Resources::RegisterLoader(kImportedFolder, LoadImportedLevelTemplate);
}

}  // namespace bq
