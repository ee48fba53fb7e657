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
  // How a choice would play on this screen: its beads, and the height of their
  // numbers' digits while playing against the least that reads (pixels).
  struct Fit {
    int beads = 0;
    float digits = 0, readable = 0;
    bool reads() const { return digits >= readable; }
  };
  std::function<bool(const PickedPhoto&, int width, int colours, Fit& out)> fit;
  // Keeps the level made with that choice: its name, or false and why not.
  std::function<bool(const PickedPhoto&, int width, int colours, std::string& name, std::string& why)> make;

  // Scene content.
  Ref<GameObject> panel;
  Ref<Image> picture;
  Ref<Text> infoTxt, coloursTxt;
  Ref<Text> fewBeadsTxt, smallDigitsTxt;  // the warnings, empty when the choice is fine
  std::vector<Ref<Image>> sizeButtons;  // small, medium, large
  // The choices.
  std::vector<int> widths{16, 24, 32};  // beads across at most for small, medium, large
  std::vector<std::string> sizeNames{"SMALL", "MEDIUM", "LARGE"};
  // Fewer beads than this make a level too slight to keep the picture: the preview says so.
  int fewBeads = 60;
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
  // What the preview warns of for the choice shown (one line each), or empty.
  const std::string& fewBeadsWarning() const { return fewBeads_; }
  const std::string& smallDigitsWarning() const { return smallDigits_; }

 private:
  bool Refresh();
  PickedPhoto photo_;
  int size_ = 1, colours_ = 6;
  // The warnings for the choice shown, from fits_.
  void Warn();
  std::string info_, fewBeads_, smallDigits_;
  std::vector<Fit> fits_;  // per size, at fitColours_; beads 0 where a size makes nothing
  int fitColours_ = -1;
};

}  // namespace bq
