#include "content/level_template.h"

#include <algorithm>

#include "stage/bead_scale.h"
#include "stage/layout.h"
#include "picture/level.h"
#include "platform/asset_source.h"
#include "platform/engine.h"
#include "platform/files.h"
#include "platform/storage.h"
#include "platform/render.h"
#include "platform/ui.h"

namespace bq {

using namespace BeadScale;

namespace {
struct SharedTemplates {
  Ref<GameObject> label, coin;
};
SharedTemplates& Shared() { return Engine::current().Store<SharedTemplates>(); }

}  // namespace

GameObject& NumberLabelTemplate() {
  SharedTemplates& s = Shared();
  if (s.label) return *s.label;
  GameObject& root = CreateTemplate("NumberLabel");
  Canvas& canvas = root.AddComponent<Canvas>();
  canvas.renderMode = RenderMode::WorldSpace;
  canvas.receivesRaycasts = false;  // thousands of labels; nothing clicks them
  root.layer = Layers::UI;
  // Level.Init puts the label 0.8 below the bead's centre with a fixed turn
  // and scale; its parts are offset back up so they sit just over the bead.
  Quaternion labelTurn = Quaternion::Euler(0, -124.194f, -90);
  const float labelScale = kLabelScale;
  Vector3 lift = Quaternion::Inverse(labelTurn) * (Vector3{0, 0, 0.35f} - Vector3{0, 0, -0.8f}) / labelScale;
  GameObject& disc = GameObject::Create("Disc", &root.transform());
  disc.layer = Layers::UI;
  disc.transform().SetLocalPosition(lift);
  // As wide as the bead under it (0.92 of the spacing), so the number can be too.
  disc.AddComponent<RectTransform>().sizeDelta = {kDiscSize, kDiscSize};
  Image& img = disc.AddComponent<Image>();
  img.sprite = "disc";
  img.color = Color::FromBytes(191, 191, 191, 255);
  // The colour-vision aid's shape takes the disc's place (Beed::ShowShape);
  // off until the player asks for it.
  Text& shape = disc.AddComponent<Text>();
  shape.fontSize = 1.9f;
  shape.SetEnabled(false);
  GameObject& number = GameObject::Create("Number", &root.transform());
  number.layer = Layers::UI;
  number.transform().SetLocalPosition(lift);
  number.AddComponent<RectTransform>().sizeDelta = {1.4f, 1.4f};
  Text& t = number.AddComponent<Text>();
  t.text = std::string(1, '0');  // (assigning the literal trips a false -Wrestrict in g++ 12)
  t.color = Color::FromBytes(40, 40, 48);
  t.fontSize = kNumberFont;
  s.label = &root;
  return root;
}

GameObject& CoinTemplate() {
  SharedTemplates& s = Shared();
  if (s.coin) return *s.coin;
  GameObject& root = CreateTemplate("Coin");
  root.SetTag("Coin");
  GameObject& disc = GameObject::Create("CoinMesh", &root.transform());
  disc.transform().SetLocalRotation(Quaternion::Euler(90, 0, 0));
  disc.transform().SetLocalScale({0.45f, 0.45f, 0.08f});
  MeshRenderer& r = disc.AddComponent<MeshRenderer>();
  r.mesh = "coin";
  r.material.color = Color::FromBytes(255, 196, 38);
  // Clones start hidden, as the picture keeps them until a bead is revealed;
  // nothing of a coin wakes before then.
  root.SetActive(false);
  s.coin = &root;
  return root;
}

GameObject& BuildLevelTemplate(const LevelDefinition& def) {
  GameObject& root = CreateTemplate(def.name);
  root.transform().SetLocalPosition(Layout::kPictureCentre);
  Level& level = root.AddComponent<Level>();
  GameObject& beeds = GameObject::Create("Beeds", &root.transform());
  const float spacing = Spacing(def.width, def.height);
  // Lying flat: the picture's up (local z) is world up, its rows run away from the camera.
  beeds.transform().SetLocalRotation(Quaternion::Euler(-90, 0, 0));
  beeds.transform().SetLocalScale(Vector3::one() * spacing);
  std::vector<Transform*> groups;
  for (auto& g : def.groups) groups.push_back(&GameObject::Create(g.name, &beeds.transform()).transform());
  const float cx = (static_cast<float>(def.width) - 1) / 2, cy = (static_cast<float>(def.height) - 1) / 2;
  int index = 0;
  for (auto& b : def.beads) {
    GameObject& bead = GameObject::Create("Beed" + std::to_string(index++), groups[static_cast<size_t>(b.group)]);
    bead.transform().SetLocalPosition({static_cast<float>(b.column) - cx, static_cast<float>(b.row) - cy, 0});
    MeshRenderer& r = bead.AddComponent<MeshRenderer>();
    r.mesh = "bead";
    r.material.color = def.groups[static_cast<size_t>(b.group)].color;
  }
  level.beedsRoot = &beeds.transform();
  level.numberTemplate = &NumberLabelTemplate();
  level.coinTemplate = &CoinTemplate();
  return root;
}

GameObject* BuildLevelFile(const std::string& file, const std::string& name, const std::string& whenMissing,
                           std::string& error, Storage* storage) {
  std::string text;
  const AssetSource& assets = Engine::current().assetSource();
  const std::string path = storage ? storage->PathOf(file) : assets.PathOf(file);
  if (FileResult r = storage ? storage->Read(file, text, kMaxLevelFileBytes) : assets.Read(file, text, kMaxLevelFileBytes);
      !r) {
    const bool exists = storage ? storage->Exists(file) : assets.Exists(file);
    error = r.error + (exists ? " (a level file is a text file of at most " + std::to_string(kMaxLevelFileBytes) +
                                    " bytes)"
                              : " (" + whenMissing + ")");
    return nullptr;
  }
  LevelDefinition def;
  if (!ParseLevel(text, path, def, error)) return nullptr;
  if (static_cast<int>(def.groups.size()) > Layout::kBoxCount) {
    // Groups without a box could never be filled: refuse the picture.
    error = path + ": " + std::to_string(def.groups.size()) + " colour groups, but the play area has " +
            std::to_string(Layout::kBoxCount) + " supply boxes (merge groups to at most " +
            std::to_string(Layout::kBoxCount) + ")";
    return nullptr;
  }
  GameObject& t = BuildLevelTemplate(def);
  t.name = name;
  return &t;
}

GameObject* LoadLevelTemplate(const std::string& name, std::string& error) {
  return BuildLevelFile("Levels/" + name + ".txt", name,
                        "add the level file, or remove \"" + name + "\" from Levels/catalogue.json", error);
}

}  // namespace bq
