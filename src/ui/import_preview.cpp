/*
 * Previews a picked photo as beads at a chosen size and colour count, and has it made only on
 * request. Show, ChooseSize and ChangeColours set the choice and run Refresh, which asks the
 * preview callback for the picture and fills the per-size fits that Warn turns into warning lines.
 * A changed size or colour count that cannot be previewed is put back. Make hands the same photo,
 * width and colours to the make callback, then reloads the scene.
 */
#include "ui/import_preview.h"

#include <algorithm>

#include "platform/engine.h"
#include "game/played_picture.h"

namespace bq {

bool ImportPreview::Show(const PickedPhoto& photo) {
  photo_ = photo;
  // Fits belong to one photo, but Refresh compares only the colour count and the number of sizes,
  // so without this a new photo could be judged by the last one's fits.
  fits_.clear();
  fitColours_ = -1;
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
  // The failed Refresh emptied the fits, so the second call rebuilds them along with the lines on
  // screen for the size put back.
  if (!Refresh()) size_ = was, Refresh();
}

void ImportPreview::ChangeColours(int by) {
  // At the default limits 8 + 1 clamps back to 8, the present count, so nothing is made again.
  const int next = std::clamp(colours_ + by, minColours, maxColours);
  if (next == colours_) return;
  const int was = colours_;
  colours_ = next;
  if (!Refresh()) colours_ = was, Refresh();
}

void ImportPreview::Warn() {
  fewBeads_.clear(), smallDigits_.clear();
  const size_t at = static_cast<size_t>(size_);
  if (at < fits_.size() && fits_[at].beads > 0) {
    const Fit& f = fits_[at];
    // A larger size is worth naming only when it keeps more beads.
    bool larger = false;
    for (size_t i = at + 1; i < fits_.size(); ++i) larger |= fits_[i].beads > f.beads;
    if (f.beads < fewBeads)
      fewBeads_ = "only " + std::to_string(f.beads) + " beads: " +
                  (larger ? "a larger size keeps more of the picture" : "too few to keep much of the picture");
    if (!f.reads()) {
      int best = -1;
      // The last match wins, which is the largest size as long as widths ascend. The bead test
      // matters because an empty Fit has digits 0 against readable 0 and would count as readable.
      for (size_t i = 0; i < fits_.size(); ++i)
        if (fits_[i].beads > 0 && fits_[i].reads()) best = static_cast<int>(i);
      const std::string name = best >= 0 && static_cast<size_t>(best) < sizeNames.size() ? sizeNames[static_cast<size_t>(best)] : "";
      smallDigits_ = best >= 0 ? "numbers too small to read on this screen: " + name + " is the largest that reads"
                               : "numbers too small to read on this screen at any size";
    }
  }
  if (fewBeadsTxt) fewBeadsTxt->text = fewBeads_;
  if (smallDigitsTxt) smallDigitsTxt->text = smallDigits_;
}

bool ImportPreview::Refresh() {
  Made made;
  std::string why = "this game cannot make pictures here";
  const int width = widths[static_cast<size_t>(std::clamp(size_, 0, static_cast<int>(widths.size()) - 1))];
  if (!preview || !preview(photo_, width, colours_, made, why)) {
    info_ = why;
    if (infoTxt) infoTxt->text = why;
    fits_.clear();
    fitColours_ = -1;
    Warn();
    return false;
  }
  // Every size at these colours, so that a warning can name the size that does better.
  // (Made once per photo and colours: a choice of size changes none of them.)
  if (fitColours_ != colours_ || fits_.size() != widths.size()) {
    fits_.assign(widths.size(), Fit{});
    for (size_t i = 0; i < widths.size(); ++i)
      if (fit && !fit(photo_, widths[i], colours_, fits_[i])) fits_[i] = Fit{};
    fitColours_ = colours_;
  }
  Warn();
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
