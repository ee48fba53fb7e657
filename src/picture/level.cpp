/*
 * Turns the objects under beedsRoot into numbered groups of beads and tracks which beads are
 * filled. Init comes first: it adds the Group and Beed components and builds the beeds and
 * orderedGroup lists that the other methods use. A bead is known by its index in beeds, both in
 * fillOrder and in the list given to Refill, so a recorded order fits only a picture whose beads
 * are found in the same order.
 */
#include "picture/level.h"

#include <algorithm>
#include <string>

#include "picture/beed.h"
#include "picture/group.h"
#include "platform/render.h"
#include "platform/ui.h"

namespace bq {

void Level::Init() {
  if (!beedsRoot) return;
  Transform& root = *beedsRoot;
  const int n = root.childCount();
  int nextId = 1;
  const Quaternion labelTurn = Quaternion::Euler(0, -124.194f, -90);
  const Quaternion coinTurn = Quaternion::Euler(0, 65, 0);
  for (int i = 0; i < n; ++i) {
    Transform& c = root.GetChild(i);
    const int k = c.childCount();
    // A child without beads gets no Group and uses up no number.
    if (k == 0) continue;
    totalBeeds_ += static_cast<float>(k);
    Group& group = c.gameObject().AddComponent<Group>();
    // The group's colour is taken from its first bead's material.
    auto* firstBody = c.GetChild(0).gameObject().GetComponent<MeshRenderer>();
    Color color = firstBody ? firstBody->material.color : Color::clear();
    // With four filled children, one of them "final", the others become 1, 2 and 3 in template
    // order and "final" becomes 4 wherever it stands.
    int id = c.gameObject().name == "final" ? n : nextId++;
    group.Init(id, color, k);
    orderedGroup.emplace_back(&group);
    const std::string label = std::to_string(id);
    for (int b = 0; b < k; ++b) {
      GameObject& bead = c.GetChild(b).gameObject();
      Beed& beed = bead.AddComponent<Beed>();
      // Read before the bead is appended, so index equals the bead's position in beeds;
      // RecordReveal depends on that match.
      beed.index = static_cast<int>(beeds.size());
      beeds.emplace_back(&beed);
      if (auto* r = bead.GetComponent<MeshRenderer>()) r->castShadows = false;
      if (numberTemplate) {
        GameObject& num = Instantiate(*numberTemplate, &bead.transform());
        if (num.transform().childCount() > 1)
          if (auto* t = num.transform().GetChild(1).gameObject().GetComponent<Text>()) t->text = label;
        num.transform().SetLocalPosition({0, 0, -0.8f});
        num.transform().SetLocalRotation(labelTurn);
        num.transform().SetLocalScale(Vector3::one() * 0.5236114f);
        beed.numberInstance = &num;
      }
      if (coinTemplate) {
        GameObject& coin = Instantiate(*coinTemplate, &bead.transform());
        coin.transform().SetLocalPosition({0, 0, 1.354f});
        coin.transform().SetLocalRotation(coinTurn);
        coin.transform().SetLocalScale(Vector3::one() * 1.424352f);
        beed.coin = &coin;
        coin.SetActive(false);
      }
    }
  }
  std::stable_sort(orderedGroup.begin(), orderedGroup.end(),
                   [](const Ref<Group>& a, const Ref<Group>& b) { return a->id < b->id; });
  // Going by ascending id matters, as each move shifts the siblings around it. findGroupById
  // relies on group k ending at child position k - 1.
  for (auto& g : orderedGroup) g->transform().SetSiblingIndex(g->id);
}

Group* Level::findGroupById(int id) const {
  if (!beedsRoot || id < 1 || id > beedsRoot->childCount()) return nullptr;
  return beedsRoot->GetChild(id - 1).gameObject().GetComponent<Group>();
}

void Level::Highlight(bool on, int groupId) {
  for (auto& g : orderedGroup) {
    if (!g) continue;
    // With on and groupId 2, group 2 gives false != true, so it is lit, and group 3 gives true !=
    // true, so it is dimmed. With off both results flip.
    bool lit = (g->id != groupId) != on;
    for (int i = 0; i < g->transform().childCount(); ++i)
      if (auto* b = g->transform().GetChild(i).gameObject().GetComponent<Beed>()) b->Hightlight(lit);
  }
}

void Level::ShowShapes(bool on) {
  for (auto& g : orderedGroup) {
    if (!g) continue;
    for (int i = 0; i < g->transform().childCount(); ++i)
      if (auto* b = g->transform().GetChild(i).gameObject().GetComponent<Beed>()) b->ShowShape(g->id, on);
  }
}

void Level::RecordReveal(const Beed& beed) {
  const size_t i = static_cast<size_t>(beed.index);
  // The pointer comparison turns away a bead of another picture whose index happens to be in range
  // here.
  if (beed.index < 0 || i >= beeds.size() || beeds[i].get() != &beed) return;
  // Sized on first use, because the number of beads is known only after Init.
  if (recorded_.size() != beeds.size()) recorded_.resize(beeds.size(), false);
  if (recorded_[i]) return;
  recorded_[i] = true;
  fillOrder.push_back(beed.index);
}

bool Level::Refill(const std::vector<int>& order, std::string& why) {
  // Checked whole before anything changes, so a bad list leaves the picture as it was.
  std::vector<std::pair<Beed*, Group*>> fill;
  std::vector<int> next;
  // Holds, for each slot of orderedGroup, the child position that must be filled next. It starts
  // at beedsRevealed, so beads already filled are not expected again.
  for (auto& g : orderedGroup) next.push_back(g ? g->beedsRevealed : 0);
  for (size_t k = 0; k < order.size(); ++k) {
    const int i = order[k];
    Beed* beed = i >= 0 && static_cast<size_t>(i) < beeds.size() ? beeds[static_cast<size_t>(i)].get() : nullptr;
    Transform* parent = beed ? beed->transform().parent() : nullptr;
    Group* group = parent ? parent->gameObject().GetComponent<Group>() : nullptr;
    if (!group) {
      why = "bead " + std::to_string(i) + " is not a bead of this picture";
      return false;
    }
    size_t slot = 0;
    while (slot < orderedGroup.size() && orderedGroup[slot].get() != group) ++slot;
    // For a group with nothing revealed, children 0, 1, 2 pass in turn; 0 then 2 fails because 1
    // is expected, and a repeated 0 fails for the same reason. Entries of different groups may be
    // mixed freely.
    if (slot == orderedGroup.size() || beed->transform().GetSiblingIndex() != next[slot]) {
      why = "bead " + std::to_string(i) + " (entry " + std::to_string(k) + ") is not the next bead of group " +
            std::to_string(group->id) + " to fill";
      return false;
    }
    ++next[slot];
    fill.emplace_back(beed, group);
  }
  // The whole list has passed by now. Each bead also goes through RecordReveal, so fillOrder
  // includes the refilled beads and later reveals follow them.
  for (auto& [beed, group] : fill) {
    beed->ActivateNumber(false);
    RecordReveal(*beed);
    group->beedsRevealed += 1;
    beedsPasted_ += 1;
  }
  return true;
}

bool Level::IsCompleted() const {
  // Empty references are skipped, so a picture without groups counts as complete.
  for (auto& g : orderedGroup)
    if (g && !g->IsCompleted()) return false;
  return true;
}

}  // namespace bq
