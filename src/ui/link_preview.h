#pragma once
// A picture that arrived as a share link, shown on the menu before anything is
// kept: the bead picture, its name, size and colours, then PLAY (keep it among
// your pictures and play it at once), KEEP (keep it, stay on the menu) and
// CANCEL. A link with no picture in it says why in one line and keeps nothing.
#include <functional>
#include <string>

#include "platform/behaviour.h"
#include "platform/ui.h"

namespace bq {

class LinkPreview : public Behaviour {
 public:
  // What the content makes of a link's code: the picture's part of the atlas
  // the preview image draws from and a line about it, or false and why not.
  struct Shown {
    Rect uv;
    std::string title, info;
  };
  std::function<bool(const std::string& code, Shown& out, std::string& why)> show;
  // Keeps the link's picture among the player's own: its level name, or false and why not.
  std::function<bool(const std::string& code, std::string& name, std::string& why)> keep;

  // A link to show once the scene has started (the one the game was started with), or empty.
  std::string pending;

  // Scene content.
  Ref<GameObject> panel, playButton, keepButton;
  Ref<Image> picture;
  Ref<Text> titleTxt, infoTxt;

  void Start() override;
  // Opens the panel for a link's code (shown even when the link holds no picture: then it says why).
  void Show(const std::string& code);
  void Close();
  bool isOpen() const { return panel && panel->activeSelf(); }
  void Play();
  void Keep();

  const std::string& info() const { return info_; }
  const std::string& kept() const { return kept_; }

 private:
  void Say(const std::string& line);
  bool KeepOnce();
  std::string code_, info_, kept_;
};

}  // namespace bq
