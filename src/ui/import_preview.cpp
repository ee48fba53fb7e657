#include "ui/import_preview.h"

#include <algorithm>

#include "platform/engine.h"
#include "game/played_picture.h"

namespace bq {

bool ImportPreview::Show(const PickedPhoto& photo) {
  photo_ = photo;
  size_ = 1;
  colours_ = std::clamp(6, minColours, maxColours);
  if (!Refresh()) {
    photo_ = {};
    return false;
  }
  if (panel) panel->SetActive(true);
  return true;
}

void ImportPreview::Close() {
  photo_ = {};
  if (panel) panel->SetActive(false);
}

void ImportPreview::ChooseSize(int index) {
  if (index < 0 || index >= static_cast<int>(widths.size()) || index == size_) return;
  const int was = size_;
  size_ = index;
  if (!Refresh()) size_ = was, Refresh();
}

void ImportPreview::ChangeColours(int by) {
  const int next = std::clamp(colours_ + by, minColours, maxColours);
  if (next == colours_) return;
  const int was = colours_;
  colours_ = next;
  if (!Refresh()) colours_ = was, Refresh();
}

bool ImportPreview::Refresh() {
  Made made;
  std::string why = "this game cannot make pictures here";
  const int width = widths[static_cast<size_t>(std::clamp(size_, 0, static_cast<int>(widths.size()) - 1))];
  if (!preview || !preview(photo_, width, colours_, made, why)) {
    info_ = why;
    if (infoTxt) infoTxt->text = why;
    return false;
  }
  info_ = made.info;
  if (picture) picture->uvRect = made.uv;
  if (infoTxt) infoTxt->text = made.info;
  if (coloursTxt) coloursTxt->text = std::to_string(colours_);
  for (size_t i = 0; i < sizeButtons.size(); ++i)
    if (sizeButtons[i])
      sizeButtons[i]->color = static_cast<int>(i) == size_ ? Color::FromBytes(240, 150, 60) : Color::FromBytes(70, 96, 160);
  return true;
}

void ImportPreview::Make() {
  if (!isOpen() || !make) return;
  std::string name, why;
  const int width = widths[static_cast<size_t>(std::clamp(size_, 0, static_cast<int>(widths.size()) - 1))];
  if (!make(photo_, width, colours_, name, why)) {
    info_ = why;
    if (infoTxt) infoTxt->text = why;
    return;
  }
  PlayedPicture::Current().chosen = name;
  SceneManager::LoadScene("Main");
}

}  // namespace bq
