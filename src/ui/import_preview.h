#pragma once
// A photo picked on the menu, shown as the bead picture it would make before
// anything is written: the bead picture, its size and groups, a choice of size
// (small, medium, large) and of the number of colours, MAKE to keep it as your
// picture and play it, and CANCEL. Every choice makes the picture again from
// the photo kept here.
#include <functional>
#include <string>
#include <vector>

#include "platform/behaviour.h"
#include "platform/photo_picker.h"
#include "platform/ui.h"

namespace bq {

class ImportPreview : public Behaviour {
 public:
  // What the content makes of the photo for a choice: the picture's part of
  // the atlas the preview image draws from and a line about it, or false and
  // the line that says why not.
  struct Made {
    Rect uv;
    std::string info;
  };
  std::function<bool(const PickedPhoto&, int width, int colours, Made& out, std::string& why)> preview;
  // Keeps the level made with that choice: its name, or false and why not.
  std::function<bool(const PickedPhoto&, int width, int colours, std::string& name, std::string& why)> make;

  // Scene content.
  Ref<GameObject> panel;
  Ref<Image> picture;
  Ref<Text> infoTxt, coloursTxt;
  std::vector<Ref<Image>> sizeButtons;  // small, medium, large
  // The choices.
  std::vector<int> widths{16, 24, 32};  // beads across at most for small, medium, large
  int minColours = 2, maxColours = 8;

  // Shows the photo with the default choice (medium, 6 colours); false, and
  // nothing shown, when the content cannot make a picture of it.
  bool Show(const PickedPhoto& photo);
  void Close();
  bool isOpen() const { return panel && panel->activeSelf(); }
  void ChooseSize(int index);
  void ChangeColours(int by);
  // Keeps the picture and plays it (the scene reloads at the end of the frame).
  void Make();

  int size() const { return size_; }
  int colours() const { return colours_; }
  const std::string& info() const { return info_; }

 private:
  bool Refresh();
  PickedPhoto photo_;
  int size_ = 1, colours_ = 6;
  std::string info_;
};

}  // namespace bq
