#pragma once
// The shop of looks (game/looks.h) over the menu, reached by SHOP in the
// menu's footer; and the dresser that puts the chosen looks on the scene (the
// character's mesh and colour, the beads' mesh, the ground and the sky), at
// start-up and after each choice, so that the level behind the menu shows it.
#include <string>
#include <vector>

#include "game/looks.h"
#include "platform/behaviour.h"
#include "platform/render.h"
#include "platform/ui.h"

namespace bq {

class MenuPanel;
class Transform;

class LookDresser : public Behaviour {
 public:
  Ref<MeshRenderer> character, ground;
  Ref<Camera> camera;
  void Start() override { Dress(); }
  // Puts the chosen looks on: what the records hold now.
  void Dress();
};

class Shop : public Behaviour {
 public:
  Ref<GameObject> panel;
  Ref<Text> coinsTxt, statusTxt;
  Ref<LookDresser> dresser;
  // One button per look, in Looks::All()'s order: its plate and its price line.
  std::vector<Ref<Image>> plates;
  std::vector<Ref<Text>> prices;

  void Open();
  void Close();
  bool isOpen() const { return panel && panel->activeSelf(); }
  // A tap on the price of the look at this index of Looks::All().
  void Tap(int index);
  // Plates and prices as the records stand.
  void Refresh();
};

// The shop's panel over the menu, and SHOP in the footer's rows (beside "TAP TO PLAY").
void BuildShopContent(MenuPanel& menu, Transform& menuPanel, Transform& footer, LookDresser& dresser);

}  // namespace bq
