/*
 * Shows a full-screen grid of pictures from which one is played, shared, edited or deleted. Open
 * takes a fresh list of categories, builds the tabs and ends in ShowCategory, which throws the old
 * thumbnails away and builds new ones from category_ and size_; Place then lays them out for the
 * current scroll. Update turns a drag into ScrollTo, which runs Place again, and sets dragged_ so
 * that Play, Edit and AskDelete ignore the click that ends a drag. The indices these pass around
 * point into the category's items, not into the cells on screen. Open has to come first, since it
 * fills the list the others check their indices against.
 */
#include "ui/gallery.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "game/game_sound.h"
#include "platform/device_files.h"
#include "platform/engine.h"
#include "platform/input.h"
#include "platform/joystick.h"
#include "platform/resources.h"
#include "game/played_picture.h"
#include "ui/text_fit.h"

namespace bq {

namespace {
// Both anchors are the same point, so size is the object's own width and height. Positions are
// offsets from that point with y upwards: a negative y goes down.
GameObject& UiObject(const std::string& name, Transform& parent, Vector2 anchor, Vector2 pivot, Vector2 pos, Vector2 size) {
  GameObject& g = GameObject::Create(name, &parent);
  g.layer = Layers::UI;
  RectTransform& rt = g.AddComponent<RectTransform>();
  rt.anchorMin = rt.anchorMax = anchor;
  rt.pivot = pivot;
  rt.sizeDelta = size;
  rt.SetAnchoredPosition(pos);
  return g;
}

Text& AddText(GameObject& g, const std::string& text, float size, Color color) {
  Text& t = g.AddComponent<Text>();
  t.text = text;
  t.fontSize = size;
  t.color = color;
  return t;
}

// In the order of PictureSize, whose value is the index here. The first letter also marks each
// thumbnail, so the three must differ in it.
constexpr const char* kSizeWords[kPictureSizes] = {"SMALL", "MEDIUM", "LARGE"};
const Color kTabColour = Color::FromBytes(70, 96, 160);
const Color kChosenColour = Color::FromBytes(240, 150, 60);

// A title cut short with "..." past `most` characters, at a space where one is near.
std::string Short(const std::string& title, size_t most) {
  if (title.size() <= most) return title;
  // Looks backwards for the last space. "Cat face in the garden" with most 20 is cut at the space
  // at 15, giving "Cat face in the...". With no space in the second half the cut falls at most -
  // 1; the dots come on top, so a result can be two characters longer than most.
  size_t cut = title.rfind(' ', most - 1);
  if (cut == std::string::npos || cut < most / 2) cut = most - 1;
  return title.substr(0, cut) + "...";
}

// A title under a thumbnail, whole: on one line at the title's size, else on
// two, at a smaller size where the larger leaves a line cut short.
void FitTitle(Text& t, RectTransform& rect, const std::string& title, float size) {
  const float width = rect.sizeDelta.x;
  t.text = title;
  t.fontSize = size;
  if (TextWidth(title, size) <= width) return;
  // From size 30 this tries 30, 28, 26, 24 and 22, and stops at the first that loses no text. If
  // none does, the smallest try stays, dots and all.
  for (float s = size; s >= size * 0.7f; s -= 2) {
    std::string lines = TwoLines(title, width, s);
    t.text = lines, t.fontSize = s;
    if (lines.find("...") == std::string::npos) break;
  }
  // Makes room for two lines and never shrinks the box: at size 30 a height of 44 becomes 63.
  rect.sizeDelta.y = std::max(rect.sizeDelta.y, 2.1f * t.fontSize);
}
}  // namespace

void Gallery::Open() {
  // Listed anew at each opening, so pictures finished, begun or made since the last one show as
  // they are now.
  categories_ = listCategories ? listCategories() : std::vector<GalleryCategory>{};
  // The flag is set only when the stick was really on, so Close brings back only what was hidden
  // here. Opening twice in a row keeps it, as the second call finds the stick already off.
  if (stick && stick->gameObject().activeSelf()) {
    stickWasShown_ = true;
    stick->gameObject().SetActive(false);
  }
  if (panel) panel->SetActive(true);
  // The tabs, in as many rows of at most five as they need.
  for (Ref<GameObject>& t : tabs_)
    if (t) Destroy(t.get());
  tabs_.clear();
  if (tabRow) {
    const int n = static_cast<int>(categories_.size());
    // Both divisions round up: 7 categories give 2 rows, 4 to a row, so 4 and 3. The lower bounds
    // of 1 keep an empty list from dividing by zero.
    const int rows = std::max(1, (n + 4) / 5);
    const int perRow = std::max(1, (n + rows - 1) / rows);
    const float width = tabRow->sizeDelta.x / static_cast<float>(perRow);
    const float height = std::min(96.0f, tabRow->sizeDelta.y / static_cast<float>(rows) - 12);
    for (int i = 0; i < n; ++i) {
      // Columns are centred on the row's middle: with 4 to a row they sit at -1.5, -0.5, 0.5 and
      // 1.5 widths. A shorter last row keeps the same columns, so it starts at the left.
      const float x = (static_cast<float>(i % perRow) - static_cast<float>(perRow - 1) / 2) * width;
      const float y = -static_cast<float>(i / perRow) * (height + 12);
      GameObject& tab = UiObject("Tab" + std::to_string(i), tabRow->transform(), {0.5f, 1}, {0.5f, 1}, {x, y},
                                 {width - 16, height});
      tab.AddComponent<Image>().sprite = "rounded";
      Button& b = tab.AddComponent<Button>();
      // The handler keeps its own reference and tests it at the press, since the gallery may be
      // gone by then.
      Ref<Gallery> self = this;
      b.onClick.AddListener([self, i] {
        GameSound::Tap();
        if (self) self->ShowCategory(i);
      });
      GameObject& label = UiObject("Text", tab.transform(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {width - 16, height});
      // A long title ("IN PROGRESS") in a smaller size, to stay inside its tab.
      const std::string& title = categories_[static_cast<size_t>(i)].title;
      const float size = width >= 250 ? 40.0f : 34.0f;
      // The label takes no presses, so they reach the tab's button under it.
      AddText(label, title, title.size() > 9 ? size * 0.8f : size, Color::white()).raycastTarget = false;
      tabs_.emplace_back(&tab);
    }
  }
  // The size choice: ALL and the three sizes, made once.
  if (sizeRow && sizeButtons_.empty()) {
    const float width = sizeRow->sizeDelta.x / (kPictureSizes + 1);
    for (int i = 0; i <= kPictureSizes; ++i) {
      const char* word = i == 0 ? "ALL" : kSizeWords[i - 1];
      GameObject& b = UiObject(std::string("Size") + word, sizeRow->transform(),
                               {0.5f, 0.5f}, {0.5f, 0.5f},
                               {(static_cast<float>(i) - static_cast<float>(kPictureSizes) / 2) * width, 0},
                               {width - 16, sizeRow->sizeDelta.y});
      b.AddComponent<Image>().sprite = "rounded";
      Ref<Gallery> self = this;
      b.AddComponent<Button>().onClick.AddListener([self, i] {
        GameSound::Tap();
        // Button 0 stands for no size at all; the others are one ahead of the enum's values.
        if (self) self->ShowSize(i == 0 ? std::nullopt : std::optional<PictureSize>(static_cast<PictureSize>(i - 1)));
      });
      GameObject& label = UiObject("Text", b.transform(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0},
                                   {width - 16, sizeRow->sizeDelta.y});
      AddText(label, word, 34, Color::white()).raycastTarget = false;
      sizeButtons_.emplace_back(&b);
    }
  }
  // Returns to the tab shown last time, held within the new list in case it is shorter. With no
  // categories this passes 0, which ShowCategory turns away.
  ShowCategory(std::clamp(category_, 0, std::max(0, static_cast<int>(categories_.size()) - 1)));
}

// Open has already shown some tab; this moves on to the own one. Without an own category, the tab
// Open chose stays.
void Gallery::OpenYours() {
  Open();
  for (size_t i = 0; i < categories_.size(); ++i)
    if (categories_[i].own) ShowCategory(static_cast<int>(i));
}

// Swaps the question with the controls it stands in for. It reads category_ to decide on NEW
// PICTURE, so category_ has to be set before the call.
void Gallery::ShowAsking(bool on) {
  if (confirmRow) confirmRow->SetActive(on);
  if (backButton) backButton->SetActive(!on);
  const bool own = category_ >= 0 && category_ < static_cast<int>(categories_.size()) &&
                   categories_[static_cast<size_t>(category_)].own;
  if (newButton) newButton->SetActive(!on && own && makeNew);
  if (statusTxt) statusTxt->gameObject().SetActive(!on);
}

void Gallery::Say(const std::string& line) {
  if (statusTxt) statusTxt->text = line;
}

const std::string& Gallery::status() const {
  // The result is a reference, so it needs a string that outlives the call when there is no status
  // text.
  static const std::string none;
  return statusTxt ? statusTxt->text : none;
}

void Gallery::ShowSharing(bool on) {
  sharing_ = on;
  if (shareButton) {
    // Decided again at each call, so the button follows linkOf and the device as they are now.
    shareButton->SetActive(linkOf && engine().deviceFiles());
    if (Image* img = shareButton->GetComponent<Image>()) img->color = on ? kChosenColour : kTabColour;
  }
  if (shareTxt) shareTxt->text = on ? "CANCEL" : "SHARE";
}

void Gallery::ChooseToShare() {
  // ShowCategory also ends the choosing, and it rebuilds the grid from the top.
  if (sharing_) return ShowCategory(category_);  // the status line as it was
  ShowSharing(true);
  Say("tap a picture to share its link");
}

void Gallery::Share(int index) {
  // Ended before anything can fail, so one tap on SHARE serves one picture, whether or not its
  // link goes out.
  ShowSharing(false);
  if (category_ < 0 || category_ >= static_cast<int>(categories_.size())) return;
  const auto& items = categories_[static_cast<size_t>(category_)].items;
  if (index < 0 || index >= static_cast<int>(items.size())) return;
  const GalleryItem& item = items[static_cast<size_t>(index)];
  DeviceFiles* files = engine().deviceFiles();
  // This reason stands when there is no device service or no linkOf; a linkOf that fails can put
  // its own in its place. The test of files comes first in the condition, as its address is read
  // there.
  std::string link, why = "this device cannot pass links on";
  if (!files || !linkOf || !linkOf(item.path, files->Address(), link, why)) return Say(item.title + " not shared: " + why);
  GameSound::Tap();
  const LinkShared how = files->ShareLink(item.title, link, nullptr);
  switch (how.way) {
    case LinkShared::Way::Sheet: return Say(item.title + " shared");
    case LinkShared::Way::Copied: return Say("LINK COPIED: paste it to pass " + Short(item.title, 20) + " on");
    case LinkShared::Way::Nowhere: return Say(item.title + " not shared: " + how.why);
  }
}

void Gallery::AskDelete(int index) {
  if (dragged_ || category_ < 0 || category_ >= static_cast<int>(categories_.size())) return;
  const GalleryCategory& cat = categories_[static_cast<size_t>(category_)];
  if (!cat.own || index < 0 || index >= static_cast<int>(cat.items.size())) return;
  // Kept until the answer, another category or Close clears it.
  asking_ = index;
  if (confirmTxt) confirmTxt->text = "DELETE " + Short(cat.items[static_cast<size_t>(index)].title, 20) + "?";
  ShowAsking(true);
}

void Gallery::ConfirmDelete(bool yes) {
  const int index = asking_;
  // Cleared before the answer is acted on, so a second YES finds -1 and deletes nothing.
  asking_ = -1;
  ShowAsking(false);
  if (!yes || index < 0 || category_ < 0 || category_ >= static_cast<int>(categories_.size())) return;
  // A copy, because the list it comes from is replaced below while the title is still needed.
  const GalleryItem item = categories_[static_cast<size_t>(category_)].items[static_cast<size_t>(index)];
  std::string why = "cannot delete " + item.title;
  if (!deletePicture || !deletePicture(item.path, why)) {
    if (statusTxt) statusTxt->text = why;
    return;
  }
  GameSound::Tap();
  const int shown = category_;
  // The tabs are not rebuilt here and carry their positions as category indices, so the listing
  // has to keep the same categories in the same order.
  categories_ = listCategories ? listCategories() : std::vector<GalleryCategory>{};
  // An emptied list gives -1, which ShowCategory accepts and shows as nothing.
  ShowCategory(std::min(shown, static_cast<int>(categories_.size()) - 1));
  // Written last, since ShowCategory sets the status line itself.
  if (statusTxt) statusTxt->text = item.title + " deleted";
}

void Gallery::Close() {
  // Update does nothing while the gallery is closed and would miss the release; a press left set
  // could go on scrolling after the next opening.
  pressed_ = false;
  ShowSharing(false);
  asking_ = -1;
  ShowAsking(false);
  if (stick && stickWasShown_) stick->gameObject().SetActive(true);
  stickWasShown_ = false;
  if (panel) panel->SetActive(false);
}

void Gallery::ShowSize(std::optional<PictureSize> size) {
  // Kept apart from the category, so ShowCategory applies it on whichever tab comes next.
  size_ = size;
  ShowCategory(category_);
}

void Gallery::ShowCategory(int index) {
  for (Ref<GameObject>& c : cells_)
    if (c) Destroy(c.get());
  cells_.clear();
  // Runs in step with cells_: cell k shows the item at shown_[k].
  shown_.clear();
  ShowSharing(false);
  category_ = index;
  scroll_ = 0;
  for (size_t i = 0; i < tabs_.size(); ++i)
    if (Image* img = tabs_[i] ? tabs_[i]->GetComponent<Image>() : nullptr)
      img->color = static_cast<int>(i) == index ? kChosenColour : kTabColour;
  for (size_t i = 0; i < sizeButtons_.size(); ++i)
    if (Image* img = sizeButtons_[i] ? sizeButtons_[i]->GetComponent<Image>() : nullptr)
      img->color = (i == 0 ? !size_ : size_ && static_cast<size_t>(*size_) + 1 == i) ? kChosenColour : kTabColour;
  if (index < 0 || index >= static_cast<int>(categories_.size()) || !viewport) {
    if (statusTxt) statusTxt->text = "";
    return;
  }
  GalleryCategory& cat = categories_[static_cast<size_t>(index)];
  // Sets the items' rectangles in the atlas, so it has to run before the loop below copies them
  // into the images.
  if (drawCategory) drawCategory(cat);
  // True only when drawMore is set, which lets Update call it without a test of its own.
  drawing_ = drawMore != nullptr;
  int done = 0;
  for (size_t i = 0; i < cat.items.size(); ++i) {
    const GalleryItem& item = cat.items[i];
    if (size_ && item.size != *size_) continue;
    // Adds 1 for a finished picture. Coming after the size test, it counts over the same pictures
    // as shown_, so the two numbers in the status line agree.
    done += item.finished;
    GameObject& cell = UiObject(item.title, viewport->transform(), {0, 1}, {0.5f, 1}, {0, 0}, {thumbSize, thumbSize});
    Image& img = cell.AddComponent<Image>();
    img.sprite = atlasSprite;
    // Finished wins over begun: a picture finished once and started again keeps its full colours,
    // with the new share written over it.
    img.uvRect = item.finished ? item.colourUv : item.begun ? item.partUv : item.greyUv;
    Button& b = cell.AddComponent<Button>();
    Ref<Gallery> self = this;
    // The place in the items, not in the grid: with SMALL chosen, the first cell may be item 4,
    // and a tap on it has to play item 4.
    const int at = static_cast<int>(i);
    b.onClick.AddListener([self, at] {
      if (self) self->Play(at);
    });
    GameObject& label = UiObject("Title", cell.transform(), {0.5f, 0}, {0.5f, 1}, {0, -4}, {cellSize - 8, 44});
    Text& title = AddText(label, "", 30, item.finished ? Color::white() : Color::FromBytes(200, 206, 220));
    title.raycastTarget = false;
    // Needs the label's width, already set by UiObject, to judge whether the title fits.
    FitTitle(title, *label.GetComponent<RectTransform>(), item.title, 30);
    title.alignment = TextAnchor::UpperCenter;
    if (cat.own) {
      // Its delete, at the thumbnail's top right corner; a YES is asked for first.
      GameObject& x = UiObject("Delete", cell.transform(), {1, 1}, {1, 1}, {14, 14}, {72, 72});
      Image& round = x.AddComponent<Image>();
      round.color = Color::FromBytes(190, 70, 40);
      round.sprite = "disc";
      Text& mark = AddText(UiObject("X", x.transform(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {72, 72}), "x", 44,
                           Color::white());
      mark.raycastTarget = false;
      x.AddComponent<Button>().onClick.AddListener([self, at] {
        if (self) self->AskDelete(at);
      });
      if (editPicture) {
        // Its edit, at the top left corner.
        GameObject& e = UiObject("Edit", cell.transform(), {0, 1}, {0, 1}, {-14, 14}, {100, 60});
        Image& pill = e.AddComponent<Image>();
        pill.color = kTabColour;
        pill.sprite = "rounded";
        AddText(UiObject("Text", e.transform(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 60}), "EDIT", 28, Color::white())
            .raycastTarget = false;
        e.AddComponent<Button>().onClick.AddListener([self, at] {
          if (self) self->Edit(at);
        });
      }
    }
    {
      // Its size and beads over the thumbnail's lower left corner ("S 104"): how long it takes.
      GameObject& sized = UiObject("Size", cell.transform(), {0, 0}, {0, 0}, {-10, 0}, {120, 40});
      Text& t = AddText(sized, std::string(1, kSizeWords[static_cast<int>(item.size)][0]) + " " + std::to_string(item.beads),
                        28, Color::FromBytes(150, 220, 255));
      t.alignment = TextAnchor::LowerLeft;
      t.raycastTarget = false;
    }
    if (item.finished) {
      // The best time, over the thumbnail's lower edge.
      const int seconds = static_cast<int>(std::lround(item.bestTime));
      char clock[16];
      std::snprintf(clock, sizeof clock, "%d:%02d", seconds / 60, seconds % 60);
      GameObject& best = UiObject("BestTime", cell.transform(), {1, 0}, {1, 0}, {10, 0}, {110, 40});
      Text& t = AddText(best, clock, 28, Color::FromBytes(255, 214, 60));
      t.alignment = TextAnchor::LowerRight;
      t.raycastTarget = false;
    }
    if (item.begun) {
      // The share done, over the thumbnail's lower right corner (its size is on the left), above
      // the best time of one finished before.
      GameObject& share = UiObject("Share", cell.transform(), {1, 0}, {1, 0}, {10, item.finished ? 36.0f : 0.0f}, {110, 40});
      // Cut down, not rounded: a share of 0.996 shows 99%, so a picture with beads left does not
      // claim 100%.
      Text& t = AddText(share, std::to_string(static_cast<int>(item.share * 100)) + "%", 28,
                        Color::FromBytes(120, 220, 255));
      t.alignment = TextAnchor::LowerRight;
      t.raycastTarget = false;
    }
    cells_.emplace_back(&cell);
    shown_.push_back(static_cast<int>(i));
  }
  // A question still open was about an index in the items shown before, which may now be another
  // picture.
  asking_ = -1;
  ShowAsking(false);
  // The first case that fits wins: an empty category, none of the chosen size, the category's own
  // line, then the count. Reading size_ in the second is sound because items exist and none shows
  // only when a size is chosen.
  if (statusTxt) {
    if (cat.items.empty()) statusTxt->text = cat.emptyText;
    else if (shown_.empty()) statusTxt->text = std::string("no ") + kSizeWords[static_cast<int>(*size_)] + " pictures here";
    else if (!cat.status.empty()) statusTxt->text = cat.status;
    else statusTxt->text = std::to_string(done) + " of " + std::to_string(shown_.size()) + " finished";
  }
  Place();
}

void Gallery::Play(int index) {
  // The click that ends a scroll arrives here too, and must neither play nor share.
  if (dragged_ || category_ < 0 || category_ >= static_cast<int>(categories_.size())) return;
  if (sharing_) return Share(index);
  const auto& items = categories_[static_cast<size_t>(category_)].items;
  if (index < 0 || index >= static_cast<int>(items.size())) return;
  const std::string& path = items[static_cast<size_t>(index)].path;
  // A level that cannot be built must not reach the start-up, which would stop the game.
  std::string why;
  if (!Resources::Load(path, why)) {
    if (statusTxt) statusTxt->text = why;
    return;
  }
  // The load was only a trial; the path alone is handed on to the scene.
  Resources::Unload(path);
  GameSound::Tap();
  // Set before the reload, which is what takes the choice up.
  PlayedPicture::Current().chosen = path;
  SceneManager::LoadScene("Main");
}

void Gallery::Edit(int index) {
  if (dragged_ || !editPicture || category_ < 0 || category_ >= static_cast<int>(categories_.size())) return;
  const GalleryCategory& cat = categories_[static_cast<size_t>(category_)];
  if (!cat.own || index < 0 || index >= static_cast<int>(cat.items.size())) return;
  GameSound::Tap();
  editPicture(cat.items[static_cast<size_t>(index)].path);
}

void Gallery::ScrollTo(float offset) {
  // Uses the limit from the last layout; Place works the limit out afresh and clamps again.
  scroll_ = std::clamp(offset, 0.0f, maxScroll_);
  Place();
}

void Gallery::Place() {
  if (!viewport) return;
  // Brings the rectangle up to date first, as everything below is measured from it.
  viewport->ApplyLayout();
  const Rect view = viewport->rect();
  // A view 1000 wide with cells of 240 holds 4 columns and leaves a gap of 20 on each side. Ten
  // cells then make 3 rows. At least one column is kept, as the rows are divided by it.
  columns_ = std::max(1, static_cast<int>(std::floor(view.width / cellSize)));
  const float gap = (view.width - static_cast<float>(columns_) * cellSize) / 2;
  const int rows = (static_cast<int>(cells_.size()) + columns_ - 1) / columns_;
  // Leaves room for a title on two lines: 180 of thumbnail, 4 of space and 63 of title make 247,
  // inside 260.
  const float rowHeight = cellSize + 20;
  // Three rows of 260 and the top margin of 20 in a view 600 high can scroll by 200; a grid that
  // fits cannot scroll.
  maxScroll_ = std::max(0.0f, static_cast<float>(rows) * rowHeight + 20 - view.height);
  scroll_ = std::clamp(scroll_, 0.0f, maxScroll_);
  for (size_t i = 0; i < cells_.size(); ++i) {
    if (!cells_[i]) continue;
    const int row = static_cast<int>(i) / columns_, column = static_cast<int>(i) % columns_;
    // Measured downwards from the view's top, hence the minus sign where the position is set.
    const float top = 20 + static_cast<float>(row) * rowHeight - scroll_;
    // Rows wholly out of view are off: they cost nothing to draw or to hit.
    const bool seen = top + rowHeight > 0 && top < view.height;
    cells_[i]->SetActive(seen);
    if (!seen) continue;
    if (auto* rt = cells_[i]->GetComponent<RectTransform>())
      rt->SetAnchoredPosition({gap + (static_cast<float>(column) + 0.5f) * cellSize, -top});
  }
}

void Gallery::Update() {
  if (!isOpen() || !viewport) return;
  // drawMore returns true once all is drawn, which ends the calls until another category is shown.
  if (drawing_) drawing_ = !drawMore();
  const Vector3 p = Input::mousePosition();
  // Turns screen pixels into canvas units for the drag; the lower bound keeps the division below
  // from meeting zero.
  const float scale = std::max(1e-4f, CanvasScaleOf(gameObject()));
  if (Input::GetMouseButtonDown(0)) {
    // Only a press that begins over the grid can scroll it, though the drag may then leave the
    // grid.
    pressed_ = viewport->GetScreenRect().bounds.Contains({p.x, p.y});
    dragged_ = false;
    pressY_ = p.y;
    pressScroll_ = scroll_;
  } else if (pressed_ && Input::GetMouseButton(0)) {
    // Screen y grows upwards: dragging up moves the grid up, further down the list.
    const float moved = (p.y - pressY_) / scale;
    // Stays set even if the finger comes back to where it began, so that release does not play a
    // picture.
    if (std::fabs(moved) > tapSlop) dragged_ = true;
    // Worked out from the scroll at the press, not added up frame by frame: at scale 0.5, 30
    // pixels up make 60 units, past the slop of 24, and the grid stands 60 below its scroll at the
    // press.
    if (dragged_) ScrollTo(pressScroll_ + moved);
  }
  // dragged_ is left alone here, so a click coming from this same release still finds it set.
  if (Input::GetMouseButtonUp(0)) pressed_ = false;
  // A drag is over once its release has passed: a later tap plays, even one
  // whose press and release come in the same frame (a quick touch in a browser).
  if (!Input::GetMouseButton(0) && !Input::GetMouseButtonUp(0) && !Input::GetMouseButtonDown(0)) dragged_ = false;
}

}  // namespace bq
