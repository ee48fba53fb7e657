// The watch over the world labels in the game's own scene: an idle frame lays
// no label out again, and a change lays out the label it touched and no other.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "app/label_watch.h"
#include "stage/stage.h"
#include "picture/beed.h"
#include "platform/ui.h"
#include "support/play_scene.h"

namespace bq::testing {
namespace {

class LabelWatchTest : public PlaySceneTest {
 protected:
  LabelWatch watch;
  std::vector<LabelWatch::Seen> seen;

  // The world-space labels drawn this frame, placed by their transforms, as a front end hands them over.
  void See() {
    seen.clear();
    for (Canvas* c : Canvas::All()) {
      if (c->renderMode != RenderMode::WorldSpace || !c->enabled() || !c->gameObject().activeInHierarchy()) continue;
      const Transform& t = c->transform();
      Vector3 p = t.position(), s = t.lossyScale();
      Quaternion q = t.rotation();
      seen.push_back({c, {p.x, p.y, p.z, q.x, q.y, q.z, q.w, s.x, s.y, s.z, 0, 0}, CanvasGroup::EffectiveAlpha(c->gameObject())});
    }
  }
  // One drawn frame: the labels that must be laid out again (recorded as laid out).
  std::vector<const Canvas*> Frame(bool* setChanged = nullptr) {
    See();
    std::vector<int> from;
    bool changed = watch.Match(seen, from);
    if (setChanged) *setChanged = changed;
    std::vector<const Canvas*> out;
    for (size_t i = 0; i < seen.size(); ++i)
      if (watch.Changed(i, seen[i])) {
        out.push_back(seen[i].canvas);
        watch.Record(i, seen[i]);
      }
    return out;
  }
  static Beed& FirstBead() {
    return *GameManager::Level()->beedsRoot->GetChild(0).GetChild(0).gameObject().GetComponent<Beed>();
  }
  static Canvas* LabelOf(const Beed& b) { return b.numberInstance->GetComponent<Canvas>(); }
  static Box& FirstBox() { return *Stage::Find()->boxes[0]; }
  static Canvas* LabelOf(const Box& b) { return b.numberTxt->transform().parent()->gameObject().GetComponent<Canvas>(); }
};

TEST_F(LabelWatchTest, IdleFramesLayNoLabelOutAgain) {
  Load(12);
  Step(2);
  std::vector<const Canvas*> first = Frame();
  EXPECT_EQ(first.size(), seen.size());
  EXPECT_GT(seen.size(), 300u);  // the Parrot's beads and the boxes
  for (int i = 0; i < 120; ++i) {
    Step();
    bool setChanged = true;
    ASSERT_TRUE(Frame(&setChanged).empty()) << "frame " << i;
    ASSERT_FALSE(setChanged);
  }
}

TEST_F(LabelWatchTest, AChangeLaysOutTheLabelItTouchedAndNoOther) {
  Load(0);
  Step(2);
  Frame();
  // Each changes one label; frames run until the change has shown.
  FirstBead().Hightlight(false);
  EXPECT_EQ(Frame(), std::vector<const Canvas*>{LabelOf(FirstBead())}) << "a bead's disc dimmed";
  FirstBox().UpdateProgress(3);
  EXPECT_EQ(Frame(), std::vector<const Canvas*>{LabelOf(FirstBox())}) << "a box's fill";
  Step(40);  // its ring's fill tween runs out
  Frame();
  FirstBox().ShowShape(true);
  EXPECT_EQ(Frame(), std::vector<const Canvas*>{LabelOf(FirstBox())}) << "a box's shape shown";

  // A bead filled: its label goes, the others stay as laid out.
  const size_t before = seen.size();
  const Canvas* gone = LabelOf(FirstBead());
  FirstBead().ActivateNumber(false);
  bool setChanged = false;
  EXPECT_TRUE(Frame(&setChanged).empty());
  EXPECT_TRUE(setChanged);
  EXPECT_EQ(seen.size(), before - 1);
  EXPECT_TRUE(std::none_of(seen.begin(), seen.end(), [&](const LabelWatch::Seen& s) { return s.canvas == gone; }));
}

}  // namespace
}  // namespace bq::testing
