/*
 * Builds the shop overlay and keeps it in step with the looks the player owns and has chosen.
 * BuildShopContent lays out a plate per look and ties the taps to a Shop component. A tap goes
 * through Looks::Buy, after which the coins, the level's dress and the plates are set again from
 * the current state, not from the outcome of the tap.
 */
#include "content/shop_content.h"

#include "stage/legibility.h"
#include "content/ui_element.h"
#include "stage/ui_layout.h"
#include "game/game_manager.h"
#include "game/game_sound.h"
#include "picture/beed.h"
#include "picture/level.h"
#include "ui/base_screen.h"
#include "ui/ui_manager.h"

namespace bq {

namespace {

const Color kChosen = Color::FromBytes(240, 150, 60);
const Color kOwned = Color::FromBytes(70, 96, 160);
const Color kForSale = Color::FromBytes(58, 66, 88);

Text& Label(Transform& parent, const char* name, const UiLayout::TextPlace& place, const std::string& text) {
  return UiLabel(parent, name, place, text);
}

// Both anchors are the same point, so the pill keeps its given size whatever the parent's. An
// empty text adds no label, which lets the caller lay out its own; place.fontSize then goes
// unused.
Button& Pill(Transform& parent, const char* name, const UiLayout::TextPlace& place, Color color, const std::string& text) {
  GameObject& g = UiElement(name, parent, place.anchor, place.anchor, UiLayout::kCentre, place.pos, place.size);
  Image& img = g.AddComponent<Image>();
  img.sprite = "rounded";
  img.color = color;
  Button& b = g.AddComponent<Button>();
  if (!text.empty()) Label(g.transform(), "Text", {UiLayout::kCentre, {0, 0}, place.size, place.fontSize}, text);
  return b;
}

}  // namespace

// Each target is optional, and bead meshes are set only while there is a level. Values are set
// outright, so it can be called again after any change of choice.
void LookDresser::Dress() {
  if (character) {
    character->mesh = Looks::CharacterMesh(Looks::Chosen(LookKind::CHARACTER));
    character->material.color = Looks::CharacterColour(Looks::Chosen(LookKind::COLOUR));
  }
  const Theme theme = Looks::BoardTheme(Looks::Chosen(LookKind::THEME));
  if (ground) ground->material.color = theme.ground;
  if (camera) camera->backgroundColor = theme.sky;
  if (Level* level = GameManager::Level()) {
    const std::string mesh = Looks::BeadMesh(Looks::Chosen(LookKind::BEADS));
    for (auto& b : level->beeds)
      if (MeshRenderer* r = b ? b->GetComponent<MeshRenderer>() : nullptr) r->mesh = mesh;
  }
}

void Shop::Open() {
  if (statusTxt) statusTxt->text = "coins come from the beads you fill";
  Refresh();
  if (panel) panel->SetActive(true);
}

void Shop::Close() {
  if (panel) panel->SetActive(false);
}

// Entry i of `plates` and `prices` is taken as look i, but they are filled kind by kind, so
// Looks::All() must list colours, characters, beads and themes in that order.
void Shop::Refresh() {
  const std::vector<Look>& all = Looks::All();
  for (size_t i = 0; i < all.size() && i < plates.size(); ++i) {
    const Look& look = all[i];
    const bool owned = Looks::Owned(look.kind, look.id), chosen = Looks::Chosen(look.kind) == look.id;
    if (plates[i]) plates[i]->color = chosen ? kChosen : owned ? kOwned : kForSale;
    if (i < prices.size() && prices[i])
      prices[i]->text = chosen ? "CHOSEN" : owned ? "OWNED" : std::to_string(look.price);
  }
  if (coinsTxt) coinsTxt->text = std::to_string(static_cast<long long>(GameManager::PlayerData().coins)) + " coins";
}

void Shop::Tap(int index) {
  const std::vector<Look>& all = Looks::All();
  if (index < 0 || index >= static_cast<int>(all.size())) return;
  GameSound::Tap();
  std::string message;
  Looks::Buy(all[static_cast<size_t>(index)].kind, all[static_cast<size_t>(index)].id, message);
  if (statusTxt) statusTxt->text = message;
  if (UIManager* ui = GameManager::UI()) ui->RefreshCoins(GameManager::PlayerData().coins);
  // Runs whether or not the look was bought, as it just applies the current choices.
  if (dresser) dresser->Dress();
  Refresh();
}

void BuildShopContent(MenuPanel& menu, Transform& menuPanel, Transform& footer, LookDresser& dresser) {
  namespace At = UiLayout::ShopPanel;
  GameObject& panel = UiElement("Shop", menuPanel, UiLayout::kOverlay.anchorMin, UiLayout::kOverlay.anchorMax,
                                UiLayout::kOverlay.pivot, UiLayout::kOverlay.pos, UiLayout::kOverlay.size);
  // Opaque, as the gallery: the looks show on the level once the shop is closed.
  panel.AddComponent<Image>().color = Color::FromBytes(34, 40, 60);
  // Sits on the menu panel, not on the panel it shows and hides, so closing the shop does not
  // switch it off.
  Shop& shop = menuPanel.gameObject().AddComponent<Shop>();
  shop.panel = &panel;
  shop.dresser = &dresser;
  Label(panel.transform(), "Title", At::kTitle, "SHOP");
  shop.coinsTxt = &Label(panel.transform(), "Coins", At::kCoins, "");
  // The listeners keep this reference and test it before use, so a tap after the shop is gone
  // calls nothing on it.
  Ref<Shop> self = &shop;
  const std::vector<Look>& all = Looks::All();
  float top = At::kFirstRowY;
  for (LookKind kind : {LookKind::COLOUR, LookKind::CHARACTER, LookKind::BEADS, LookKind::THEME}) {
    Label(panel.transform(), "Kind", {UiLayout::kTop, {0, top}, {1000, 60}, At::kKindFont}, Looks::KindTitle(kind));
    top -= At::kKindGap;
    int column = 0;
    for (size_t i = 0; i < all.size(); ++i) {
      if (all[i].kind != kind) continue;
      // Wraps before placing a look, so a row that is exactly full is not followed by a blank one.
      if (column == At::kPerRow) {
        column = 0;
        top -= At::kRowPitch;
      }
      // Centres a full row on x = 0: four to a row would stand at -1.5, -0.5, 0.5 and 1.5 pitches.
      // A shorter row still starts at the left.
      const float x = (static_cast<float>(column) - (At::kPerRow - 1) / 2.0f) * At::kColumnPitch;
      const std::string name = std::string("Look") + all[i].name;
      // The colour and the empty price are placeholders until Open calls Refresh.
      Button& b = Pill(panel.transform(), name.c_str(), {UiLayout::kTop, {x, top}, At::kLookSize, 0}, kForSale, "");
      const int index = static_cast<int>(i);
      b.onClick.AddListener([self, index] {
        if (self) self->Tap(index);
      });
      Transform& bt = b.transform();
      Label(bt, "LookName", {UiLayout::kCentre, {0, 22}, At::kLookSize, At::kNameFont}, all[i].name);
      shop.prices.emplace_back(&Label(bt, "LookPrice", {UiLayout::kCentre, {0, -28}, At::kLookSize, At::kPriceFont}, ""));
      if (kind == LookKind::COLOUR) {
        Image& swatch =
            UiElement("Swatch", bt, At::kSwatch.anchor, At::kSwatch.anchor, UiLayout::kCentre, At::kSwatch.pos, At::kSwatch.size)
                .AddComponent<Image>();
        swatch.sprite = "rounded";
        swatch.color = Looks::CharacterColour(all[i].id);
        // Lets a tap on the swatch reach the button beneath it.
        swatch.raycastTarget = false;
      }
      shop.plates.emplace_back(b.GetComponent<Image>());
      ++column;
    }
    // The kind's last row has not been stepped past yet, so its pitch is added here with the gap.
    top -= At::kRowPitch + At::kSectionGap;
  }
  shop.statusTxt = &Label(panel.transform(), "Status", At::kStatus, "");
  Pill(panel.transform(), "CloseShop", At::kBack, Color::FromBytes(96, 110, 128), "BACK").onClick.AddListener([self] {
    GameSound::Tap();
    if (self) self->Close();
  });
  panel.SetActive(false);
  menu.overlays.emplace_back(&panel);

  Pill(footer, "ShopButton", At::kOpen, Color::FromBytes(200, 120, 40), "SHOP")
      .onClick.AddListener([self] {
        GameSound::Tap();
        if (self) self->Open();
      });
}

}  // namespace bq
