#pragma once
// "YOUR PICTURES" on the menu: a chooser of the player's imported pictures in
// the menu's bottom band. It pages through them one at a time (previous,
// next) and plays the one on show. The picture on show is the level behind
// the menu: turning to another reloads "Main" with it as the game manager's
// previewPicture, and the new scene opens the chooser on it; PLAY then starts
// it where it stands, and closing the chooser brings the rotation's level
// back. (A picture chosen without a preview goes to PlayedPicture::Current().chosen and "Main"
// reloads, so the next start-up builds it and starts at once.) Where the machine has a photo picker (the browser), NEW
// opens it, and opening the chooser with no pictures yet opens it at once; a
// photo picked is made into a level and played. Whatever cannot be used gets
// one line in place of the name, and nothing is written.
#include <functional>
#include <string>
#include <vector>

#include "platform/behaviour.h"
#include "platform/ui.h"

namespace bq {

struct PickedPhoto;

class PictureChooser : public Behaviour {
 public:
  // Scene content. The row shown while choosing, and what it replaces.
  Ref<GameObject> row;
  Ref<GameObject> openButton;  // "YOUR PICTURES"
  Ref<GameObject> tapPrompt;   // "TAP TO PLAY"
  Ref<GameObject> previousButton, nextButton, playButton, newButton;
  Ref<Text> nameTxt;  // the picture on show, or the line that says what is wrong
  // Wired by the content: the imported pictures in the order the menu lists
  // them, and the making of a level from a picked photo (its name, or false
  // and one line saying why).
  std::function<std::vector<std::string>()> listPictures;
  std::function<bool(const PickedPhoto&, std::string& name, std::string& error)> importPhoto;
  // When set and it takes the photo (true), the photo is shown before it is
  // made (ui/import_preview.h) instead of being made at once.
  std::function<bool(const PickedPhoto&)> previewPhoto;
  // Where a line about a photo goes instead of the row (the gallery's own tab, when open): true
  // when it was shown there.
  std::function<bool(const std::string& line)> sayElsewhere;
  // The line when there are none and no picker to add one with.
  std::string noPicturesText = "no pictures yet";
  // Lines of the message at most this long (characters), broken at spaces.
  int lineLength = 42;

  // Opens on the picture the scene was built for, when it is a preview.
  void Start() override;
  // Takes a photo the picker has handed in.
  void Update() override;

  void Open();
  void Close();
  bool isOpen() const { return row && row->activeSelf(); }
  // Shows the picture `by` places on, wrapping around.
  void Turn(int by);
  // Plays the picture on show (the scene reloads at the end of the frame).
  void Play();
  // Opens the device's photo picker, when there is one.
  void New();

  const std::vector<std::string>& pictures() const { return pictures_; }
  const std::string& shown() const { return shown_; }
  // The line on show in place of a name; empty when a name is shown.
  const std::string& message() const { return message_; }

 private:
  void Show();
  void Say(const std::string& line);
  void PlayNamed(const std::string& name);
  // Whether the level behind the menu is the preview of `name`.
  static bool Previewing(const std::string& name);
  // Reloads "Main" with `name` behind the menu; false (and one line) when it cannot be built.
  bool PreviewNamed(const std::string& name);

  std::vector<std::string> pictures_;
  int index_ = 0;
  std::string shown_, message_;
};

}  // namespace bq
