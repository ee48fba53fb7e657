#pragma once
// "PICTURES" on the menu: a full-screen gallery over the menu. Tabs for the
// categories along the top, and under them a choice of size (ALL, SMALL,
// MEDIUM, LARGE) that holds across the tabs; under those a grid of thumbnails
// that a drag scrolls, each with its size and bead count; BACK at the bottom.
// A picture not yet begun shows grey, a finished one in its colours, one begun
// with its filled beads coloured and the share done over it. A tap on a thumbnail plays it beside the
// rotation: the choice goes to PlayedPicture::Current().chosen and "Main" reloads
// (the coins count, the saved level stays where it was).
//
// The player's own pictures are its last tab (YOURS), where YOUR PICTURES on
// the menu opens it: NEW PICTURE offers a photo (where the machine has a
// picker), a blank grid or the draft waiting (ui/new_picture.h), and each
// thumbnail's x deletes its picture once the player says YES.
//
// SHARE at the top, on every tab where the device has a share sheet or a
// clipboard: a tap on it, then on any picture, passes that picture on as a
// link (the status line says whether it went to the share sheet or was copied).
//
// The thumbnails are parts of one image atlas (platform/image_atlas.h) that
// holds the category on show: one image each, drawn from one texture, so a
// long grid costs no more than its rectangles; the rows scrolled out of view
// are switched off.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/behaviour.h"
#include "platform/ui.h"

namespace bq {

class Joystick;
// How long a picture takes: small about 100 beads (a couple of minutes), medium about 250,
// large 400 to 700.
enum class PictureSize { Small, Medium, Large };
inline constexpr int kPictureSizes = 3;

// One picture of the gallery, as the content lists it.
struct GalleryItem {
  std::string path;   // the resource path the game builds ("Library/animals/Cat-face")
  std::string title;  // shown under the thumbnail
  Rect colourUv, greyUv;  // its two thumbnails in the atlas
  bool finished = false;
  double bestTime = 0;  // seconds, when finished: shown under its title
  // Begun and not finished: the part filled (shown over the thumbnail), and a
  // thumbnail with the beads filled so far in their colours, the rest grey.
  bool begun = false;
  float share = 0;
  Rect partUv;
  PictureSize size = PictureSize::Medium;
  int beads = 0;  // shown with its size over the thumbnail's corner
};
struct GalleryCategory {
  std::string title;  // on its tab ("ANIMALS")
  std::vector<GalleryItem> items;
  std::string emptyText;  // shown when it has no pictures
  std::string status;     // shown under the grid in place of the count finished, when set
  bool own = false;       // the player's own pictures: NEW and delete
};

class Gallery : public Behaviour {
 public:
  // Scene content: the panel shown while open (this object's child), the
  // grid's viewport (its rectangle clips nothing: the bands above and below
  // are drawn over it), the tabs' row and the line under the grid.
  Ref<GameObject> panel;
  Ref<RectTransform> viewport;
  Ref<RectTransform> tabRow;
  Ref<RectTransform> sizeRow;  // the size choice's buttons, made on the first opening
  Ref<Text> statusTxt;
  // The floating stick: hidden while the gallery is open, so a drag scrolls and steers nothing.
  Ref<Joystick> stick;
  // On the player's own tab: NEW PICTURE (shown when makeNew is set), and the question before a
  // delete with its text (BACK and NEW PICTURE give way to it).
  Ref<GameObject> newButton, backButton, confirmRow;
  Ref<Text> confirmTxt;
  std::function<void()> makeNew;
  // EDIT on each of the player's pictures (shown when editPicture is set, given the picture's
  // resource path).
  std::function<void(const std::string& path)> editPicture;
  // SHARE (shown when linkOf is set and the device can pass links on), and the link of the
  // picture at a resource path at the device's address; false and why not.
  Ref<GameObject> shareButton;
  Ref<Text> shareTxt;
  std::function<bool(const std::string& path, const std::string& address, std::string& link, std::string& why)> linkOf;
  // Removes the player's own picture at this resource path; false and one line saying why.
  std::function<bool(const std::string& path, std::string& why)> deletePicture;
  std::string atlasSprite;  // "atlas:<name>"
  // Wired by the content: the categories, each time the gallery opens; the layout of one
  // category's thumbnails in the atlas (its items' rectangles set), each time it shows; and the
  // drawing of the next few of them, each frame until it says they are all drawn.
  std::function<std::vector<GalleryCategory>()> listCategories;
  std::function<void(GalleryCategory&)> drawCategory;
  std::function<bool()> drawMore;
  // Layout, in canvas units.
  float cellSize = 240;   // thumbnail and its title
  float thumbSize = 180;
  float tapSlop = 24;     // a press that moves further is a drag, not a tap

  void Update() override;

  void Open();
  // Opens on the player's own pictures.
  void OpenYours();
  void Close();
  // Shows one line in the status line (a photo that could not be used).
  void Say(const std::string& line);
  // Asks whether to delete the picture at this index of the category on show (an own one only).
  void AskDelete(int index);
  // The answer: YES deletes it and shows the category again, NO keeps it.
  void ConfirmDelete(bool yes);
  // The index asked about, or -1.
  int asking() const { return asking_; }
  bool isOpen() const { return panel && panel->activeSelf(); }
  void ShowCategory(int index);
  // Shows only the pictures of this size (every tab), or all of them for none.
  void ShowSize(std::optional<PictureSize> size);
  // Plays the item at this index of the category on show (an index into its items, shown or not).
  void Play(int index);
  // Opens the player's own picture at this index in the editor.
  void Edit(int index);
  // SHARE: the next tap on a picture shares it, in place of playing it; again, it plays again.
  void ChooseToShare();
  bool choosingToShare() const { return sharing_; }
  // Passes the picture at this index of the category on show on as a link.
  void Share(int index);
  // The status line's text.
  const std::string& status() const;
  // Scrolls the grid to this offset from its top (canvas units, clamped).
  void ScrollTo(float offset);

  int category() const { return category_; }
  std::optional<PictureSize> sizeShown() const { return size_; }
  float scroll() const { return scroll_; }
  float maxScroll() const { return maxScroll_; }
  const std::vector<GalleryCategory>& categories() const { return categories_; }
  // The thumbnails' objects of the category on show, those of the size shown, in order (some
  // switched off while out of view); shownItems() has each one's index into the category's items.
  const std::vector<Ref<GameObject>>& cells() const { return cells_; }
  const std::vector<int>& shownItems() const { return shown_; }

 private:
  void Place();
  std::vector<GalleryCategory> categories_;
  std::vector<Ref<GameObject>> tabs_, cells_, sizeButtons_;
  std::vector<int> shown_;
  std::optional<PictureSize> size_;
  int category_ = 0, columns_ = 1;
  float scroll_ = 0, maxScroll_ = 0;
  // A press inside the viewport: where it began and the scroll then.
  bool pressed_ = false, dragged_ = false;
  bool stickWasShown_ = false;
  bool sharing_ = false;
  void ShowSharing(bool on);
  bool drawing_ = false;  // thumbnails of the category on show still to draw
  int asking_ = -1;
  void ShowAsking(bool on);
  float pressY_ = 0, pressScroll_ = 0;
};

}  // namespace bq
