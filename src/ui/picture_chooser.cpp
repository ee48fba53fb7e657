#include "ui/picture_chooser.h"

#include <algorithm>

#include "game/game_manager.h"
#include "platform/engine.h"
#include "platform/photo_picker.h"
#include "platform/resources.h"
#include "ui/ui_manager.h"
#include "game/played_picture.h"

namespace bq {

namespace {
void SetShown(const Ref<GameObject>& g, bool on) {
  if (g) g->SetActive(on);
}

// The line broken at spaces into lines of at most `width` characters (a
// longer word keeps a line of its own): labels do not wrap by themselves.
std::string Wrap(const std::string& line, int width) {
  std::string out, word;
  size_t lineStart = 0;
  auto put = [&] {
    if (word.empty()) return;
    if (out.size() > lineStart && out.size() - lineStart + 1 + word.size() > static_cast<size_t>(width)) {
      out += '\n';
      lineStart = out.size();
    } else if (out.size() > lineStart) {
      out += ' ';
    }
    out += word;
    word.clear();
  };
  for (char c : line) {
    if (c == ' ') put();
    else word += c;
  }
  put();
  return out;
}
void Fit(Text& t, Vector2 size, float fontSize) {
  t.fontSize = fontSize;
  if (auto* rt = t.gameObject().GetComponent<RectTransform>()) rt->sizeDelta = size;
}
}  // namespace

bool PictureChooser::Previewing(const std::string& name) {
  GameManager* gm = GameManager::Instance().get();
  return gm && gm->previewing && gm->picture == name;
}

void PictureChooser::Start() {
  GameManager* gm = GameManager::Instance().get();
  if (!gm || !gm->previewing) return;
  shown_ = gm->picture;
  Open();
}

void PictureChooser::Update() {
  PhotoPicker* picker = engine().photoPicker();
  if (!picker) return;
  std::optional<PickedPhoto> photo = picker->Take();
  if (!photo) return;
  if (previewPhoto && previewPhoto(*photo)) return;
  std::string name, why = "this game cannot make pictures here";
  if (importPhoto && importPhoto(*photo, name, why)) {
    PlayNamed(name);
    return;
  }
  message_ = why;
  if (sayElsewhere && sayElsewhere(why)) return;
  if (!isOpen()) {
    SetShown(row, true);
    SetShown(openButton, false);
    SetShown(tapPrompt, false);
  }
  if (listPictures) pictures_ = listPictures();
  Say(why);
}

void PictureChooser::Open() {
  pictures_ = listPictures ? listPictures() : std::vector<std::string>{};
  index_ = 0;
  for (size_t i = 0; i < pictures_.size(); ++i)
    if (pictures_[i] == shown_) index_ = static_cast<int>(i);
  SetShown(row, true);
  SetShown(openButton, false);
  SetShown(tapPrompt, false);
  if (!pictures_.empty()) return Show();
  shown_.clear();
  if (!engine().photoPicker()) return Say(noPicturesText);
  // Nothing to choose from yet: straight to the photos (still inside the tap).
  Say("choose a photo to make a picture of");
  New();
}

void PictureChooser::Close() {
  SetShown(row, false);
  SetShown(openButton, true);
  SetShown(tapPrompt, true);
  message_.clear();
  // The rotation's level back behind the menu.
  if (GameManager* gm = GameManager::Instance().get(); gm && gm->previewing) SceneManager::LoadScene("Main");
}

void PictureChooser::Turn(int by) {
  if (pictures_.empty()) return;
  const int n = static_cast<int>(pictures_.size());
  index_ = ((index_ + by) % n + n) % n;
  Show();
}

void PictureChooser::Play() {
  if (shown_.empty()) return;
  if (!Previewing(shown_)) return PlayNamed(shown_);
  // Built already, behind the menu: it starts where it stands.
  if (UIManager* ui = GameManager::UI()) ui->SwitchScreen(UIManager::Screen::GAME_PLAY_PANEL);
  GameManager::StartGame();
}

void PictureChooser::New() {
  if (PhotoPicker* picker = engine().photoPicker()) picker->Open();
}

void PictureChooser::Show() {
  message_.clear();
  shown_ = pictures_[static_cast<size_t>(index_)];
  const bool several = pictures_.size() > 1;
  if (nameTxt) {
    nameTxt->text = several ? shown_ + " " + std::to_string(index_ + 1) + "/" + std::to_string(pictures_.size()) : shown_;
    // Between the arrows; a long name in smaller letters (a glyph is about 0.56 of the size wide).
    Fit(*nameTxt, {700, 150}, std::min(52.0f, 700 / (0.56f * static_cast<float>(nameTxt->text.size()))));
  }
  SetShown(previousButton, several);
  SetShown(nextButton, several);
  SetShown(playButton, true);
  SetShown(newButton, engine().photoPicker() != nullptr);
  if (!Previewing(shown_)) PreviewNamed(shown_);
}

void PictureChooser::Say(const std::string& line) {
  message_ = line;
  if (nameTxt) {
    nameTxt->text = Wrap(line, lineLength);
    Fit(*nameTxt, {1040, 170}, 38);
  }
  // The line takes the whole row; PLAY still plays the picture last on show.
  SetShown(previousButton, false);
  SetShown(nextButton, false);
  SetShown(playButton, !shown_.empty());
  SetShown(newButton, engine().photoPicker() != nullptr);
}

bool PictureChooser::PreviewNamed(const std::string& name) {
  const std::string path = "Imported/" + name;
  std::string why;
  if (!Resources::Load(path, why)) {
    Say(why);
    return false;
  }
  Resources::Unload(path);
  PlayedPicture::Current().preview = name;
  SceneManager::LoadScene("Main");
  return true;
}

void PictureChooser::PlayNamed(const std::string& name) {
  // A level that cannot be built must not reach the start-up, which would stop the game.
  const std::string path = "Imported/" + name;
  std::string why;
  if (!Resources::Load(path, why)) return Say(why);
  Resources::Unload(path);
  PlayedPicture::Current().chosen = name;
  SceneManager::LoadScene("Main");
}

}  // namespace bq
