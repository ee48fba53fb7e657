#include "content/main_scene.h"

#include <cmath>
#include <optional>

#include "analytics/fb_analytics.h"
#include "analytics/ga.h"
#include "content/assets.h"
#include "content/gallery_content.h"
#include "content/imported_levels.h"
#include "stage/label_layout.h"
#include "stage/layout.h"
#include "content/library.h"
#include "stage/legibility.h"
#include "content/level_template.h"
#include "content/shared_level.h"
#include "content/shop_content.h"
#include "content/sounds.h"
#include "stage/stage.h"
#include "content/ui_element.h"
#include "stage/ui_layout.h"
#include "game/beed_map.h"
#include "game/game_manager.h"
#include "game/game_sound.h"
#include "game/level_progress.h"
#include "motion/infinity_control.h"
#include "motion/racer_camera.h"
#include "picture/box.h"
#include "picture/level.h"
#include "platform/audio.h"
#include "platform/asset_source.h"
#include "platform/device_files.h"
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
#include "ui/finish_replay.h"
#include "ui/share_picture.h"
#include "ui/gallery.h"
#include "ui/mute_toggle.h"
#include "ui/picture_chooser.h"
#include "ui/save_notice.h"
#include "ui/shapes_toggle.h"
#include "ui/tutorial.h"
#include "ui/ui_manager.h"
#include "game/played_picture.h"

namespace bq {

namespace {

// Tuning, one place per object.
constexpr int kBallPoolQuantity = 30;  // capacity 10 on the back plus balls in flight
constexpr float kCharacterSpeed = 6;

const Color kGround = Color::FromBytes(126, 196, 120);
const Color kMat = Legibility::kMat;  // cool grey, so white beads still stand out
const Color kCrate = Color::FromBytes(214, 170, 112);
const Color kBin = Color::FromBytes(96, 110, 128);
const Color kCharacter = Color::FromBytes(255, 140, 66);
const Color kUiText = Legibility::kText;
const Color kUiDark = Legibility::kDarkText;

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
  out = &UiElement(name, parent, anchorMin, anchorMax, pivot, pos, size);
  return *out->GetComponent<RectTransform>();
}

// A UI element at `place`, anchored at one point of `parent`.
RectTransform& Element(GameObject*& out, const char* name, Transform& parent, const UiLayout::Place& place) {
  return Element(out, name, parent, place.anchor, place.anchor, place.pos, place.size);
}

// A UI element that covers the whole of `parent`.
RectTransform& Filling(GameObject*& out, const char* name, Transform& parent) {
  return Element(out, name, parent, {0, 0}, {1, 1}, {0, 0}, {0, 0});
}

Text& Label(Transform& parent, const char* name, const UiLayout::TextPlace& place, const std::string& text,
            Color color = kUiText) {
  GameObject* g;
  Element(g, name, parent, place.anchor, place.anchor, place.pos, place.size);
  Text& t = g->AddComponent<Text>();
  t.text = text;
  t.fontSize = place.fontSize;
  t.color = color;
  return t;
}

Image& Picture(Transform& parent, const char* name, const UiLayout::Place& place, Color color, const char* sprite = "") {
  GameObject* g;
  Element(g, name, parent, place);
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
  Filling(g, name, canvas);
  g->AddComponent<CanvasGroup>();
  T& s = g->AddComponent<T>();
  s.screen = which;
  if (out) *out = &s;
  return *g;
}

Button& ButtonWithLabel(Transform& parent, const char* name, const UiLayout::TextPlace& place, const char* text,
                        Color color) {
  GameObject* g;
  Element(g, name, parent, place.anchor, place.anchor, place.pos, place.size);
  Image& bg = g->AddComponent<Image>();
  bg.color = color;
  bg.sprite = "rounded";
  Button& b = g->AddComponent<Button>();
  b.onClick.AddListener([] { GameSound::Tap(); });
  Label(g->transform(), "Text", {UiLayout::kCentre, {0, 0}, place.size, place.fontSize}, text);
  return b;
}

// Clicking `b` calls `act` on `target`, but only while the target lives: the
// button may outlast it.
template <class T, class Act>
Button& OnClick(Button& b, T& target, Act act) {
  Ref<T> r = &target;
  b.onClick.AddListener([r, act] {
    if (r) act(*r);
  });
  return b;
}

// A round switch in the top bar, over every screen: its backing image, the
// behaviour `T` that keeps the setting, and a button that toggles it.
template <class T>
T& BarSwitch(Transform& parent, const char* name, const UiLayout::Place& place, const char* sprite, Color color) {
  GameObject* g;
  Element(g, name, parent, place);
  Image& back = g->AddComponent<Image>();
  back.sprite = sprite;
  back.color = color;
  T& toggle = g->AddComponent<T>();
  OnClick(g->AddComponent<Button>(), toggle, [](T& t) { t.Toggle(); });
  return toggle;
}

// ---------------------------------------------------------------------------

struct Built {
  Transform* character = nullptr;
  RacerCamera* rig = nullptr;
  Camera* camera = nullptr;
  Transform* mount = nullptr;
  Transform* coinCamTarget = nullptr;
  Transform* pictureZone = nullptr;
  Transform* bin = nullptr;
  Joystick* joystick = nullptr;
  RectTransform* hudBar = nullptr;
  RectTransform* menuHeader = nullptr;
  RectTransform* menuFooter = nullptr;
  RectTransform* finishHeader = nullptr;
  RectTransform* finishFooter = nullptr;
  GameObject* menuPanel = nullptr;
  GameObject* finishPanel = nullptr;
  Text* menuHint = nullptr;
  Text* earnedTxt = nullptr;
  Text* complimentTxt = nullptr;
  UIManager* ui = nullptr;
  Image* progressImg = nullptr;
  Text* progressTxt = nullptr;
  std::vector<Ref<Box>> boxes;
  ParticleSystem* confetti = nullptr;
  MeshRenderer* ground = nullptr;
  MeshRenderer* characterBody = nullptr;
  LookDresser* dresser = nullptr;
};

void BuildGround(Built& b) {
  GameObject& ground = Make("Ground", nullptr, {0, -0.05f, 2});
  b.ground = &Mesh(ground, "ground", kGround, {160, 0.1f, 160});
  b.ground->castShadows = false;
  // On the ground, built first so that the shop can reach it; it dresses the scene (the ground
  // among the rest) once the start-up has built the level.
  b.dresser = &ground.AddComponent<LookDresser>();
}

void BuildPictureArea(Built& b) {
  GameObject& zone = Make("PictureArea", nullptr, Layout::kPictureCentre);
  zone.SetTag("RingDrop");
  BoxCollider& c = zone.AddComponent<BoxCollider>();
  c.isTrigger = true;
  c.size = Layout::kPictureZoneSize;
  Make("DeliveryPoint", &zone.transform(), Layout::kDeliveryPoint - Layout::kPictureCentre);
  GameObject& mat = Make("Mat", &zone.transform(), {0, -0.04f, 0});
  Mesh(mat, "cube", kMat, {Layout::kPictureZoneSize.x, 0.04f, Layout::kPictureZoneSize.z}).castShadows = false;
  b.pictureZone = &zone.transform();
}

Box& BuildZoneBox(const char* name, const char* tag, Vector3 centre, Vector3 zoneSize, const char* mesh, Color color,
                  bool labels) {
  GameObject& g = Make(name, nullptr, centre);
  g.SetTag(tag);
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
  // Standing spots inside the zone, on its near side, at offsets exact in
  // binary so that a point midway is exactly as far from both.
  const float side = std::round(zoneSize.x * 0.28f * 4) / 4, near = -std::round(zoneSize.z * 0.3f * 4) / 4;
  box.spot1 = &Make("Spot1", &g.transform(), {-side, 0, near}).transform();
  box.spot2 = &Make("Spot2", &g.transform(), {side, 0, near}).transform();
  if (labels) {
    // The number and fill on a light plate inside the group's ring, so they
    // read whatever the group's colour; the lock stands beside them. They
    // stand on the box, not on the part that grows while the character is in
    // it: the pulse is the box's, and the label keeps its place and size.
    GameObject& canvas = WorldCanvas("Labels", g.transform(), UiLayout::BoxLabel::kCanvas);
    canvas.AddComponent<CanvasGroup>();  // the stage fades it while the character stands in the box
    GameObject* el;
    Element(el, "Border", canvas.transform(), UiLayout::BoxLabel::kBorder);
    Image& border = el->AddComponent<Image>();
    border.sprite = "ring";
    border.fillMethod = FillMethod::Radial360;
    border.SetFillAmount(0);
    box.border = &border;
    Picture(canvas.transform(), "Plate", UiLayout::BoxLabel::kPlate, Legibility::kBoxPlate, "disc");
    box.numberTxt = &Label(canvas.transform(), "Number", UiLayout::BoxLabel::kNumber, "0", kUiDark);
    box.percentTxt = &Label(canvas.transform(), "Percent", UiLayout::BoxLabel::kPercent, "00%", kUiDark);
    Image& lock =
        Picture(canvas.transform(), "Lock", UiLayout::BoxLabel::kLock, Color::FromBytes(40, 40, 52, 235), "lock");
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
  b.bin = &BuildZoneBox("RecycleBin", "RecycleBin", Layout::kBinCentre, Layout::kBinZoneSize, "bin", kBin, false)
               .transform();
}

void BuildCharacter(Built& b) {
  GameObject& c = Make("Character", nullptr, Layout::kCharacterStart);
  c.layer = Layers::NameToLayer("Player");
  c.SetTag("Player");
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
  b.characterBody = &Mesh(body, "character", kCharacter);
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
  b.coinCamTarget = &camTarget.transform();
  b.character = &c.transform();
}

void BuildCamera(Built& b) {
  GameObject& rigObj = Make("CameraRig", nullptr, Layout::kCharacterStart);
  RacerCamera& rig = rigObj.AddComponent<RacerCamera>();
  rig.follow = true;
  rig.cameraSmoothTime = 0.25f;
  rig.navigLimited = true;
  // Limits from the content: the stage sets them to the walled ground.
  rig.lockYPosition = true;
  // Framed for a 9:16 portrait screen. Playing, at rest: the bin, both box
  // rows and the whole picture in view, clear of the HUD bar and the edges.
  // At the end (the rig then stops at its forward limit): the largest
  // picture whole, between the title and the "next" button.
  // The views are placeholders until the stage frames the content for the
  // screen's shape (it rewrites them every frame).
  RacerCamera::CameraLocation play{RacerCamera::CameraType::LAUNCH, {0, 27, -13.5f}, {62, 0, 0}, 40};
  RacerCamera::CameraLocation end{RacerCamera::CameraType::END, {0, 34, -3.5f}, {70, 0, 0}, 40};
  rig.cameraLocations = {play, end};
  GameObject& mount = Make("CameraMount", &rigObj.transform());
  b.mount = &mount.transform();
  GameObject& camObj = Make("Main Camera", &mount.transform(), play.position);
  camObj.SetTag("MainCamera");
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

// The colour-vision aid's mark on the top ball of the carried stack: its
// group's shape on a light plate, floating just above the ball and facing the
// camera. Cloned only once shapes show.
GameObject& BallShapeTemplate() {
  GameObject& root = CreateTemplate("BallShape");
  root.layer = Layers::UI;
  root.transform().SetLocalPosition(UiLayout::BallShape::kCanvas);
  Canvas& canvas = root.AddComponent<Canvas>();
  canvas.renderMode = RenderMode::WorldSpace;
  canvas.receivesRaycasts = false;
  GameObject* plate;
  constexpr UiLayout::TextPlace kPlace = UiLayout::BallShape::kPlate;
  Element(plate, "Plate", root.transform(), kPlace.anchor, kPlace.anchor, kPlace.pos, kPlace.size);
  plate->AddComponent<Image>().color = Legibility::kBoxPlate;
  plate->GetComponent<Image>()->sprite = "disc";
  Text& t = plate->AddComponent<Text>();
  t.fontSize = kPlace.fontSize;
  t.color = kUiDark;
  return root;
}

// The reward label, made once per engine: templates outlive scene loads.
GameObject& PlusOneTemplate() {
  struct Shared {
    Ref<GameObject> t;
  };
  Shared& shared = Engine::current().Store<Shared>();
  if (shared.t) return *shared.t;
  GameObject& plusTpl = CreateTemplate("PlusOne");
  plusTpl.layer = Layers::UI;
  plusTpl.AddComponent<RectTransform>().sizeDelta = UiLayout::Hud::kReward;
  plusTpl.AddComponent<CanvasGroup>();
  PlusOne& plus = plusTpl.AddComponent<PlusOne>();
  const char* rewards[] = {"+1", "-1", "+20", "+30"};
  for (const char* r : rewards) {
    GameObject& img = GameObject::Create(r, &plusTpl.transform());
    img.layer = Layers::UI;
    img.AddComponent<RectTransform>().sizeDelta = UiLayout::Hud::kReward;
    Image& picture = img.AddComponent<Image>();
    picture.color = Color::FromBytes(255, 214, 60);
    picture.sprite = r;
    plus.images.emplace_back(&picture);
  }
  shared.t = &plusTpl;
  return plusTpl;
}

// The footer's two lower rows (PICTURES and the picture of the day are above
// them): "TAP TO PLAY" over "YOUR PICTURES"; while choosing,
// the picture's name between arrows over PLAY, NEW (where there is a photo
// picker) and BACK.
void BuildPictureChooser(MenuPanel& menu, Transform& footer) {
  namespace At = UiLayout::Chooser;
  const Color button = Color::FromBytes(70, 96, 160);
  // The rows the open chooser replaces: the prompt, and PICTURES with the picture of the day above it.
  GameObject* prompts;
  Filling(prompts, "MenuRows", footer);
  Label(prompts->transform(), "Tap", At::kTapPrompt, "TAP TO PLAY");
  Button& open = ButtonWithLabel(footer, "PicturesButton", At::kOpen, "YOUR PICTURES", button);
  GameObject* rowObj;
  Filling(rowObj, "Chooser", footer);
  Transform& row = rowObj->transform();
  // On the footer, awake whenever the menu is: a photo may come in while the row is closed.
  PictureChooser& chooser = footer.gameObject().AddComponent<PictureChooser>();
  chooser.row = rowObj;
  chooser.openButton = &open.gameObject();
  chooser.tapPrompt = prompts;
  chooser.nameTxt = &Label(row, "PictureName", At::kName, "");
  auto wire = [&chooser](Button& b, void (*act)(PictureChooser&)) -> GameObject* {
    return &OnClick(b, chooser, act).gameObject();
  };
  chooser.previousButton = wire(ButtonWithLabel(row, "PreviousPicture", At::kPrevious, "<", button),
                                [](PictureChooser& c) { c.Turn(-1); });
  chooser.nextButton =
      wire(ButtonWithLabel(row, "NextPicture", At::kNext, ">", button), [](PictureChooser& c) { c.Turn(1); });
  chooser.playButton = wire(ButtonWithLabel(row, "PlayPicture", At::kPlay, "PLAY", Legibility::kNextButton),
                            [](PictureChooser& c) { c.Play(); });
  chooser.newButton =
      wire(ButtonWithLabel(row, "NewPicture", At::kNew, "NEW", button), [](PictureChooser& c) { c.New(); });
  wire(ButtonWithLabel(row, "ClosePictures", At::kBack, "BACK", Color::FromBytes(96, 110, 128)),
       [](PictureChooser& c) { c.Close(); });
  // YOUR PICTURES opens the gallery's own tab (wired with the gallery).
  chooser.listPictures = [] {
    std::vector<std::string> names;
    const std::string prefix = std::string(kImportedFolder) + "/";
    for (const std::string& path : ListLevels())
      if (path.rfind(prefix, 0) == 0) names.push_back(path.substr(prefix.size()));
    return names;
  };
  chooser.importPhoto = ImportPhoto;
  chooser.noPicturesText = "import one: bramblequay import PICTURE";
  rowObj->SetActive(false);
  menu.chooser = &chooser;
}

// A band across the top or the bottom of `parent`.
RectTransform& BandAt(GameObject*& out, const char* name, Transform& parent, bool top, const UiLayout::Band& band) {
  return Element(out, name, parent, {0, top ? 1.0f : 0.0f}, {1, top ? 1.0f : 0.0f},
                 {0, top ? -band.offset : band.offset}, {0, band.height}, {0.5f, top ? 1.0f : 0.0f});
}

// The plate behind a band's texts; it lets taps through to the play area.
void PlateOf(GameObject& g) {
  Image& img = g.AddComponent<Image>();
  img.color = Legibility::kPlate;
  img.raycastTarget = false;
}

// The screen-space canvas that holds the whole interface, and its UI manager.
UIManager& BuildCanvas() {
  GameObject& canvasObj = Make("Canvas", nullptr);
  canvasObj.layer = Layers::UI;
  Canvas& canvas = canvasObj.AddComponent<Canvas>();
  canvas.renderMode = RenderMode::ScreenSpaceOverlay;
  RectTransform& root = canvasObj.AddComponent<RectTransform>();
  root.anchorMin = {0, 0};
  root.anchorMax = {1, 1};
  UIManager& ui = canvasObj.AddComponent<UIManager>();
  // The reference screen fits whole into any screen (see ui_layout.h).
  canvas.expand = true;
  return ui;
}

// The game-play HUD, always visible over the screens: the top bar with the
// level, the coins and the progress, and the prompts (hidden until game logic
// asks for them) in the bands.
GameObject& BuildHud(Built& b, UIManager& ui, Transform& ct) {
  namespace At = UiLayout::Hud;
  GameObject* hud;
  Filling(hud, "HUD", ct);
  Transform& h = hud->transform();
  GameObject* bar;
  b.hudBar = &BandAt(bar, "TopBar", h, true, At::kTopBar);
  PlateOf(*bar);
  ui.levelTxt = &Label(h, "Level", At::kLevel, "LEVEL 1");
  ui.legibleTextPixels = [] { return LabelLayout::MinTextPixels(static_cast<float>(Engine::current().screen.height)); };
  Picture(h, "CoinIcon", At::kCoinIcon, Color::FromBytes(255, 196, 38), "disc");
  ui.coinsTxt = &Label(h, "Coins", At::kCoins, "0000");
  ui.cashTarget = Picture(h, "CashTarget", At::kCashTarget, Color::clear()).gameObject().GetComponent<RectTransform>();
  Picture(h, "ProgressBack", At::kProgressBar, Color::FromBytes(255, 255, 255, 90), "rounded");
  Image& fill = Picture(h, "ProgressFill", At::kProgressBar, Color::FromBytes(120, 220, 110), "rounded");
  fill.fillMethod = FillMethod::Horizontal;
  fill.SetFillAmount(0);
  b.progressImg = &fill;
  b.progressTxt = &Label(h, "ProgressText", At::kProgressText, "00%");

  ui.swipeToTxt = &Label(h, "TapPrompt", At::kTapPrompt, "");
  ui.tapTapTxt = &Label(h, "TapTapPrompt", At::kTapTapPrompt, "");
  ui.tutorialTxt = &Label(h, "Tutorial", At::kTutorial, "");
  ui.ruleTxt = &Label(h, "Rule", At::kRule, "");
  ui.complimentTxt = &Label(h, "Compliment", At::kCompliment, "");
  ui.complimentTxt->color.a = 0;
  for (Text* t : {ui.swipeToTxt.get(), ui.tapTapTxt.get(), ui.tutorialTxt.get(), ui.ruleTxt.get()})
    t->gameObject().SetActive(false);
  ui.handIcon = &Picture(h, "Hand", At::kHand, Color::white(), "hand");
  ui.handIcon->gameObject().SetActive(false);
  ui.handStart = &Make("HandStart", &h, At::kHandStart).transform();
  ui.handEnd = &Make("HandEnd", &h, At::kHandEnd).transform();
  return *hud;
}

// The menu: the title in its band, the footer with the chooser's rows, the
// gallery and the picture of the day, and the imported photo's preview.
void BuildMenu(Built& b, Transform& ct) {
  namespace At = UiLayout::Menu;
  MenuPanel* menu;
  GameObject& m = Screen(ct, "MenuPanel", UIScreen::MENU_PANEL, &menu);
  b.menuPanel = &m;
  GameObject* header;
  b.menuHeader = &BandAt(header, "Header", m.transform(), true, At::kHeader);
  PlateOf(*header);
  Label(header->transform(), "Title", At::kTitle, "BRAMBLEQUAY");
  b.menuHint = &Label(header->transform(), "Hint", At::kHint, "fill the picture with beads");
  GameObject* footer;
  b.menuFooter = &BandAt(footer, "Footer", m.transform(), false, At::kFooter);
  PlateOf(*footer);
  BuildPictureChooser(*menu, footer->transform());
  BuildGalleryContent(*menu, m.transform(), *footer->transform().Find("MenuRows"), At::kGalleryRowY);
  BuildShopContent(*menu, m.transform(), *footer->transform().Find("MenuRows"), *b.dresser);
  if (menu->chooser) BuildImportPreview(*menu, m.transform(), *menu->chooser);
  BuildLinkPreview(*menu, m.transform());
  // Held sideways, the footer's rows stand in one.
  menu->footer = b.menuFooter;
  menu->uprightFooter = At::kFooter.height;
  menu->sidewaysFooter = At::kSidewaysFooter;
  menu->sidewaysWidth = At::kSidewaysWidth;
  Transform& rows = *footer->transform().Find("MenuRows");
  auto place = [&](Transform* t, float x, std::optional<Vector2> size = std::nullopt) {
    auto* rt = t ? t->gameObject().GetComponent<RectTransform>() : nullptr;
    if (rt) menu->placings.push_back({rt, rt->anchoredPosition, {x, 0}, rt->sizeDelta, size.value_or(rt->sizeDelta)});
  };
  place(rows.Find("GalleryButton"), At::kSidewaysGallery);
  place(rows.Find("DailyButton"), At::kSidewaysDaily);
  place(rows.Find("Tap"), At::kSidewaysTap, At::kSidewaysTapSize);
  place(footer->transform().Find("PicturesButton"), At::kSidewaysOpen);
  // The row is full: SHOP and CONTINUE stand over its two ends, on the ground's corners.
  for (auto [name, at] : {std::pair{"ShopButton", UiLayout::ShopPanel::kSidewaysOpen},
                          std::pair{"ContinueButton", UiLayout::Continue::kSideways}})
    if (Transform* t = rows.Find(name))
      if (auto* rt = t->gameObject().GetComponent<RectTransform>())
        menu->placings.push_back({rt, rt->anchoredPosition, at, rt->sizeDelta, rt->sizeDelta});
  menu->PlaceFooter();
}

// Level complete: the title, the coins earned and a compliment in the header;
// saving the picture and the next level in the footer.
void BuildCompleteScreen(Built& b, UIManager& ui, Transform& ct) {
  namespace At = UiLayout::Complete;
  LevelCompletePanel* complete;
  GameObject& lc = Screen(ct, "LevelCompletePanel", UIScreen::LEVEL_COMPLETE_PANEL, &complete);
  b.finishPanel = &lc;
  GameObject* fh;
  b.finishHeader = &BandAt(fh, "Header", lc.transform(), true, At::kHeader);
  PlateOf(*fh);
  ui.levelCompleteTxt = &Label(fh->transform(), "Title", At::kTitle, "LEVEL COMPLETE!");
  Picture(fh->transform(), "CoinIcon", At::kCoinIcon, Color::FromBytes(255, 196, 38), "disc");
  b.earnedTxt = &Label(fh->transform(), "Earned", At::kEarned, "+0");
  b.earnedTxt->alignment = TextAnchor::MiddleLeft;
  b.complimentTxt = &Label(fh->transform(), "Compliment", At::kCompliment, "");
  GameObject* ff;
  b.finishFooter = &BandAt(ff, "Footer", lc.transform(), false, At::kFooter);
  // Behind the buttons, opaque: nothing of the play area shows between them.
  PlateOf(*ff);
  ff->GetComponent<Image>()->color.a = 1;
  // The buttons are the screen's own children (the bot and the test hook find them there), side
  // by side in the footer band.
  Button& next = ButtonWithLabel(lc.transform(), "NextButton", At::kNext, "NEXT", Legibility::kNextButton);
  OnClick(next, *complete, [](LevelCompletePanel& p) { p.OnClickNextBtn(); });
  FinishReplay& replay = lc.AddComponent<FinishReplay>();
  Button& keep = ButtonWithLabel(lc.transform(), "SavePictureButton", At::kSave, "SAVE PICTURE", Legibility::kSaveButton);
  SavePicture& save = keep.gameObject().AddComponent<SavePicture>();
  save.replay = &replay;
  save.label = keep.transform().Find("Text")->gameObject().GetComponent<Text>();
  save.keptTxt = b.complimentTxt;
  save.ground = Legibility::kMat;
  save.settled = [] {
    Stage* stage = Stage::Find();
    return !stage || stage->CoinsSettled();
  };
  OnClick(keep, save, [](SavePicture& s) { s.Save(); });
  // Where the device has a share sheet or a clipboard, the finished picture goes on as a link,
  // with its picture.
  if (Engine::current().deviceFiles()) {
    Button& share = ButtonWithLabel(fh->transform(), "ShareButton", At::kShare, "SHARE", Legibility::kSaveButton);
    SharePicture& sharer = share.gameObject().AddComponent<SharePicture>();
    sharer.saver = &save;
    sharer.label = share.transform().Find("Text")->gameObject().GetComponent<Text>();
    sharer.linkOf = [](const std::string& address, std::string& link, std::string& why) {
      GameManager* gm = GameManager::Instance().get();
      Level* level = GameManager::Level();
      if (!gm || !level) return why = "no picture is played", false;
      const std::string path = gm->picture.empty() ? "Levels/" + level->gameObject().name.str()
                                                   : GameManager::PicturePath(gm->picture);
      return LinkOfPicture(path, address, link, why);
    };
    OnClick(share, sharer, [](SharePicture& s) { s.Share(); });
  }
}

void BuildFailedScreen(Transform& ct) {
  namespace At = UiLayout::Failed;
  LevelFailedPanel* failed;
  GameObject& lf = Screen(ct, "LevelFailedPanel", UIScreen::LEVEL_FAILED_PANEL, &failed);
  GameObject* lh;
  BandAt(lh, "Header", lf.transform(), true, At::kHeader);
  PlateOf(*lh);
  Label(lh->transform(), "Title", At::kTitle, "TRY AGAIN");
  GameObject* lff;
  BandAt(lff, "Footer", lf.transform(), false, At::kFooter);
  OnClick(ButtonWithLabel(lf.transform(), "RetryButton", At::kRetry, "RETRY", Legibility::kRetryButton), *failed,
          [](LevelFailedPanel& p) { p.OnClickRetry(); });
}

// The sound switch and the colour-vision aid's, top left in the bar, over
// every screen so that they work on each.
void BuildBarSwitches(Transform& ct) {
  namespace At = UiLayout::Bar;
  MuteToggle& mute = BarSwitch<MuteToggle>(ct, "MuteButton", At::kMute, "speaker", Color::white());
  mute.icon = mute.gameObject().GetComponent<Image>();
  ShapesToggle& shapes = BarSwitch<ShapesToggle>(ct, "ShapesButton", At::kShapes, "disc", Color::FromBytes(36, 42, 60, 150));
  shapes.icon = &Label(shapes.transform(), "Shapes", At::kShapesMark, "\u25B2\u25CF");
}

// Under the top bar, drawn over every screen, while progress cannot be kept.
void BuildSaveNotice(GameObject& hud, Transform& ct) {
  namespace At = UiLayout::Notice;
  SaveNotice& unkept = hud.AddComponent<SaveNotice>();
  Image& noticePlate = Picture(ct, "SaveNotice", At::kPlate, Color::FromBytes(150, 40, 40, 230), "rounded");
  noticePlate.raycastTarget = false;
  unkept.notice = &noticePlate.gameObject();
  unkept.label = &Label(noticePlate.transform(), "Text", At::kText, "");
  noticePlate.gameObject().SetActive(false);
}

void BuildUI(Built& b) {
  UIManager& ui = BuildCanvas();
  Transform& ct = ui.transform();
  GameObject& hud = BuildHud(b, ui, ct);
  // Screens, descendants of the UI manager and active at Init.
  BuildMenu(b, ct);
  GamePanel* game;
  Screen(ct, "GamePanel", UIScreen::GAME_PLAY_PANEL, &game);
  BuildCompleteScreen(b, ui, ct);
  BuildFailedScreen(ct);
  BuildBarSwitches(ct);
  BuildSaveNotice(hud, ct);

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
  Filling(stick, "Joystick", ct);
  b.joystick = &stick->AddComponent<Joystick>();
  // A drag on the gallery scrolls it: the stick is hidden while it is open.
  for (Gallery* g : ct.gameObject().GetComponentsInChildren<Gallery>(true)) g->stick = b.joystick;
  b.ui = &ui;
}

// The guide of the first level, pointing with the UI manager's hand.
Tutorial& BuildTutorial(Built& b) {
  Tutorial& guide = Make("Tutorial", nullptr).AddComponent<Tutorial>();
  if (b.pictureZone && b.pictureZone->childCount() > 0) guide.picturePoint = &b.pictureZone->GetChild(0);
  guide.bin = b.bin;
  // Last under the canvas, so the hand is drawn over the joystick; the finger's tip, at the top
  // of the picture, is the point it shows.
  GameObject& hand = b.ui->handIcon->gameObject();
  hand.transform().SetParent(&b.ui->transform(), true);
  if (auto* rt = hand.GetComponent<RectTransform>()) rt->pivot = UiLayout::Hud::kHandTip;
  b.ui->handIcon->raycastTarget = false;
  b.ui->tutorialTxt->raycastTarget = false;
  return guide;
}

}  // namespace

BallPoolObject& BallPoolAsset() {
  struct Pool {
    BallPoolObject pool;
  };
  return Engine::current().Store<Pool>([] {
    Pool held;
    BallPoolObject* pool = &held.pool;
    GameObject& split = CreateTemplate("BallSplit");
    Mesh(split, "ball", Color::white(), Vector3::one() * 0.3f);
    GameObject& ball = CreateTemplate("Ball");
    ball.layer = Layers::NameToLayer("Ball");
    Mesh(ball, "ball", Color::white());
    Ball& b = ball.AddComponent<Ball>();
    b.ballTemplate = &split;
    b.shapeTemplate = &BallShapeTemplate();
    pool->ballTemplate = &ball;
    pool->quantity = kBallPoolQuantity;
    return held;
  }).pool;
}

const BeedMapSortObject& CatalogueAsset(std::string* error) {
  struct Holder {
    BeedMapSortObject catalogue;
    std::string error;
  };
  Holder& h = Engine::current().Store<Holder>([] {
    Holder holder;
    if (!LoadCatalogue(Engine::current().assetSource(), holder.catalogue, holder.error)) holder.catalogue = {};
    return holder;
  });
  if (error) *error = h.error;
  return h.catalogue;
}

StartupSettings& Startup() {
  return Engine::current().Store<StartupSettings>();
}

static void BuildMain() {
  Built b;
  BuildGround(b);
  BuildPictureArea(b);
  BuildBoxes(b);
  BuildCamera(b);
  BuildUI(b);
  BuildCharacter(b);
  b.rig->playerBody = b.character;
  b.dresser->character = b.characterBody;
  b.dresser->ground = b.ground;
  b.dresser->camera = b.camera;
  BuildConfetti(b);
  Make("GA", nullptr).AddComponent<GA>();
  Make("FBAnalytics", nullptr).AddComponent<FBAnalytics>();

  // After everything its start-up uses, so that all of it is awake then.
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
  gm.playAtOnce = std::exchange(Startup().playAtOnce, false);
  LevelProgress& progress = gm.gameObject().AddComponent<LevelProgress>();

  // After the game manager: it lays out what the start-up built.
  Stage& stage = Make("Stage", nullptr).AddComponent<Stage>();
  stage.character = b.character;
  stage.rig = b.rig;
  stage.mount = b.mount;
  stage.camera = b.camera;
  stage.boxes = b.boxes;
  stage.bin = b.bin;
  stage.pictureZone = b.pictureZone;
  stage.coinCamTarget = b.coinCamTarget;
  stage.cashTarget = b.ui->cashTarget;
  stage.hudBar = b.hudBar;
  stage.menuPanel = b.menuPanel;
  stage.finishPanel = b.finishPanel;
  stage.menuHeader = b.menuHeader;
  stage.menuFooter = b.menuFooter;
  stage.finishHeader = b.finishHeader;
  stage.finishFooter = b.finishFooter;
  stage.menuHint = b.menuHint;
  stage.earnedTxt = b.earnedTxt;
  stage.complimentTxt = b.complimentTxt;
  // After the stage: the hand is placed with the camera where the stage put it in this frame.
  progress.guide = &BuildTutorial(b);
}

void RegisterContent() {
  Engine::current().RegisterScene("Main", BuildMain);
  RegisterSounds(Engine::current().audio());
  Resources::RegisterLoader("Levels", [](const std::string& name, std::string& error) { return LoadLevelTemplate(name, error); });
  Resources::RegisterLoader(kImportedFolder, LoadImportedLevelTemplate);
  Resources::RegisterLoader(kLibraryFolder, LoadLibraryLevelTemplate);
  PlayedPicture::Current().finished = RecordPictureFinished;
  PlayedPicture::Current().title = PictureTitle;
}

}  // namespace bq
