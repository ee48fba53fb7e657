// The finish of a level: the fill order the game records, its replay on the complete screen (a
// presentation that leaves the record alone and ends on the whole picture), and the picture kept
// as a PNG through the front end's frame capture, including where it cannot be kept.
#include <gtest/gtest.h>
#include <stb_image.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>

#include "app/bot.h"
#include "app/picture_capture.h"
#include "stage/legibility.h"
#include "picture/beed.h"
#include "picture/group.h"
#include "platform/capture.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/input.h"
#include "platform/render.h"
#include "platform/ui.h"
#include "motion/racer_camera.h"
#include "import/share_code.h"
#include "support/fake_device_files.h"
#include "support/play_scene.h"
#include "ui/base_screen.h"
#include "ui/finish_replay.h"
#include "ui/share_picture.h"
#include "ui/ui_manager.h"

namespace bq::testing {
namespace {

class Finish : public PlaySceneTest {
 protected:
  static bool CompleteShown() {
    BaseScreen* p = GameManager::UI()->FindByScreen(UIScreen::LEVEL_COMPLETE_PANEL);
    return p && p->gameObject().activeInHierarchy();
  }
  static bool Filled(const Beed& b) { return b.GetComponent<MeshRenderer>()->enabled(); }
  static bool NumberShown(const Beed& b) { return b.numberInstance && b.numberInstance->activeSelf(); }
  static Color ColourOf(const Beed& b) { return b.GetComponent<MeshRenderer>()->material.color; }
  static Color GroupColour(const Beed& b) { return b.transform().parent()->gameObject().GetComponent<Group>()->color; }
  FinishReplay& replay() {
    return *GameManager::UI()->FindByScreen(UIScreen::LEVEL_COMPLETE_PANEL)->GetComponent<FinishReplay>();
  }
  SavePicture& saver() {
    BaseScreen* p = GameManager::UI()->FindByScreen(UIScreen::LEVEL_COMPLETE_PANEL);
    return *p->transform().Find("SavePictureButton")->gameObject().GetComponent<SavePicture>();
  }
  // The bot plays until the complete screen shows; `each` sees every frame.
  template <class Each>
  void PlayToTheFinish(Each each) {
    Bot bot;
    for (int i = 0; i < 60 * 300 && !CompleteShown(); ++i) {
      bot.Tick();
      engine->Frame(1.0 / 60);
      each();
    }
    ASSERT_TRUE(CompleteShown()) << "level not finished in 300 s of game time";
  }
  void PlayToTheFinish() {
    PlayToTheFinish([] {});
  }
  std::string Pictures() const { return data.dir + "/pictures"; }
};

// The bot plays the first level: every bead is recorded once, in the order the beads were
// revealed (each frame's newly shown beads are the next entries), a group's beads in child order.
// On the complete screen the replay first shows the filled beads unfilled, then fills them in
// that order within about 2.5 s, brightens the finished picture, and ends with every bead as the
// game left it, while the level's record stays as it was.
TEST_F(Finish, TheReplayShowsTheFillOrderAndEndsOnTheWholePicture) {
  Load(0);
  Level& l = level();
  std::vector<int> seen;  // bead indices, in the frames they turned filled
  std::vector<std::pair<size_t, size_t>> frames;  // [from, to) of seen, one per frame with reveals
  std::vector<bool> was(l.beeds.size(), false);
  auto watch = [&](std::vector<int>& into, std::vector<std::pair<size_t, size_t>>& slices) {
    size_t from = into.size();
    for (size_t i = 0; i < l.beeds.size(); ++i) {
      bool now = Filled(*l.beeds[i]);
      if (now && !was[i]) into.push_back(static_cast<int>(i));
      was[i] = now;
    }
    if (into.size() > from) slices.emplace_back(from, into.size());
  };
  PlayToTheFinish([&] {
    if (!CompleteShown()) watch(seen, frames);
  });
  const std::vector<int> order = l.fillOrder;
  ASSERT_EQ(order.size(), l.beeds.size());
  ASSERT_EQ(seen.size(), order.size());
  for (auto [from, to] : frames) {
    std::multiset<int> a(seen.begin() + static_cast<long>(from), seen.begin() + static_cast<long>(to));
    std::multiset<int> b(order.begin() + static_cast<long>(from), order.begin() + static_cast<long>(to));
    EXPECT_EQ(a, b) << "the beads revealed in one frame are not the next of the fill order, from " << from;
  }
  std::map<const Transform*, int> lastChild;
  for (int i : order) {
    const Transform& b = l.beeds[static_cast<size_t>(i)]->transform();
    auto [it, fresh] = lastChild.emplace(b.parent(), -1);
    EXPECT_GT(b.GetSiblingIndex(), it->second) << "a group filled out of child order";
    it->second = b.GetSiblingIndex();
  }

  // The screen just showed and the camera moves to the end view: the finished picture stays whole
  // all the way, and the replay begins only once the camera is there, every bead unfilled.
  std::vector<int> revealed(static_cast<size_t>(l.orderedGroup.size()));
  for (size_t g = 0; g < l.orderedGroup.size(); ++g) revealed[g] = l.orderedGroup[g]->beedsRevealed;
  const float pasted = l.beedsPasted();
  ASSERT_TRUE(replay().playing());
  RacerCamera& rig = *GameManager::RacerCamera();
  ASSERT_TRUE(rig.transition) << "the camera is not moving to the end view as the screen opens";
  int moving = 0;
  for (; rig.transition && moving < 120; ++moving) {
    for (const Ref<Beed>& b : l.beeds) ASSERT_TRUE(Filled(*b) && !NumberShown(*b)) << "frame " << moving << " of the move";
    Step(1, 1.0 / 60);
  }
  EXPECT_GT(moving, 20) << "the move to the end view is about 0.5 s";
  Step(1, 1.0 / 60);
  ASSERT_TRUE(replay().playing());
  for (const Ref<Beed>& b : l.beeds) EXPECT_TRUE(!Filled(*b) && NumberShown(*b));

  std::vector<int> replayed;
  std::vector<std::pair<size_t, size_t>> replayFrames;
  std::fill(was.begin(), was.end(), false);
  bool brighter = false;
  int frameCount = 0;
  for (; replay().playing() && frameCount < 60 * 10; ++frameCount) {
    Step(1, 1.0 / 60);
    if (!replay().playing()) break;
    watch(replayed, replayFrames);
    for (const Ref<Beed>& b : l.beeds)
      if (Filled(*b) && Legibility::Luminance(ColourOf(*b)) > Legibility::Luminance(GroupColour(*b)) + 0.01f)
        brighter = true;
  }
  EXPECT_FALSE(replay().playing());
  const float seconds = static_cast<float>(frameCount) / 60;
  EXPECT_GT(seconds, 2.0f);
  EXPECT_LT(seconds, 3.5f);
  EXPECT_EQ(replayed, order) << "the replay shows beads out of the fill order, or not all of them";
  EXPECT_TRUE(brighter) << "the finished picture never brightened";

  for (const Ref<Beed>& b : l.beeds) {
    EXPECT_TRUE(Filled(*b) && !NumberShown(*b));
    Color c = ColourOf(*b), g = GroupColour(*b);
    EXPECT_TRUE(c.r == g.r && c.g == g.g && c.b == g.b && c.a == g.a) << "a bead kept its flash colour";
  }
  EXPECT_EQ(l.fillOrder, order);
  EXPECT_FLOAT_EQ(l.beedsPasted(), pasted);
  for (size_t g = 0; g < l.orderedGroup.size(); ++g) EXPECT_EQ(l.orderedGroup[g]->beedsRevealed, revealed[g]);
  EXPECT_TRUE(l.IsCompleted());
}

// A tap or a save ends the replay at once on the whole picture; P asks for the picture by the
// level's name, and a second ask while one waits is refused.
TEST_F(Finish, ATapOrASaveEndsTheReplayAtOnce) {
  for (bool save : {false, true}) {
    SCOPED_TRACE(save ? "P" : "a tap");
    Load(0);
    PlayToTheFinish();
    Step(20, 1.0 / 60);
    ASSERT_TRUE(replay().playing());
    if (save) {
      InputSystem::Get().PressKey('p');
    } else {
      Vector2 at{float(Screen::width()) * 0.5f, float(Screen::height()) * 0.5f};
      InputSystem::Get().Press(at);
      InputSystem::Get().Release(at);
    }
    Step(1, 1.0 / 60);
    EXPECT_FALSE(replay().playing());
    for (const Ref<Beed>& b : level().beeds) EXPECT_TRUE(Filled(*b) && !NumberShown(*b));
    EXPECT_EQ(saver().waiting(), save) << "the coins are still counted";
    if (save) {
      ASSERT_TRUE(StepUntil([&] { return FrameCapture::Pending(); }, 600, 1.0 / 60));
      std::vector<CaptureRequest> asked = FrameCapture::Take();
      ASSERT_EQ(asked.size(), 1u);
      EXPECT_EQ(asked[0].name, "Mushroom");
      InputSystem::Get().PressKey('p');
      Step(1, 1.0 / 60);
      CaptureRequest again;
      again.name = "again";
      EXPECT_FALSE(FrameCapture::Request(std::move(again))) << "two requests waiting at once";
    }
  }
}

// SAVE PICTURE keeps the finished picture alone, drawn off screen: pressed while the coins are
// still counted it waits for them; the PNG in pictures/ is named after the level with a counter,
// at least 1080 px on its long side at a phone's and a desktop's window alike, every bead in its
// colour on the ground, and the frame is never read. A second press keeps nothing new: it says
// SAVED and names the file kept. The box labels have gone from the finish.
TEST_F(Finish, SavePictureKeepsThePictureAloneAtLeast1080PxAcross) {
  for (auto [w, h] : {std::pair{444, 962}, {1280, 720}}) {
    SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
    Screen::SetSize(w, h);
    Load(0);
    PlayToTheFinish();
    ASSERT_FALSE(saver().settled()) << "the last coins fly 3.2 s after the last bead";
    saver().Save();
    EXPECT_TRUE(saver().waiting());
    EXPECT_EQ(saver().label->text, "SAVING...");
    EXPECT_FALSE(FrameCapture::Pending());
    ASSERT_TRUE(StepUntil([&] { return FrameCapture::Pending(); }, 600, 1.0 / 60));
    EXPECT_TRUE(saver().settled());
    Step(200, 1.0 / 60);  // the camera at its end view
    for (auto& box : GameManager::Instance()->boxes)
      if (box && box->gameObject().activeInHierarchy()) {
        EXPECT_EQ(box->numberTxt->transform().parent()->gameObject().GetComponent<CanvasGroup>()->alpha, 0.0f);
      }

    int reads = 0;
    auto read = [&] {
      ++reads;
      return std::vector<uint8_t>(static_cast<size_t>(w) * static_cast<size_t>(h) * 3, 0);
    };
    ASSERT_EQ(ServeCaptures(read, w, h), 1);
    EXPECT_EQ(reads, 0) << "the frame was read";
    const std::string path = Pictures() + "/Mushroom-1.png";
    ASSERT_TRUE(Files::Exists(path)) << path;
    EXPECT_TRUE(log.Contains("picture saved: " + path));
    EXPECT_EQ(saver().label->text, "SAVED");
    std::string png;
    ASSERT_TRUE(Files::ReadText(path, png));
    int pw = 0, ph = 0, channels = 0;
    stbi_uc* px = stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(png.data()), static_cast<int>(png.size()),
                                        &pw, &ph, &channels, 3);
    ASSERT_NE(px, nullptr) << "not a PNG";
    EXPECT_GE(std::max(pw, ph), 1080);
    // Every colour group of the picture shows, and the ground round it.
    const BeadSheet sheet = saver().Sheet();
    auto count = [&](Color c) {
      long n = 0;
      for (long i = 0; i < static_cast<long>(pw) * ph; ++i) {
        const int dr = px[i * 3] - static_cast<int>(c.r * 255), dg = px[i * 3 + 1] - static_cast<int>(c.g * 255),
                  db = px[i * 3 + 2] - static_cast<int>(c.b * 255);
        n += dr * dr + dg * dg + db * db < 30 * 30;
      }
      return n;
    };
    EXPECT_GT(count(sheet.ground), static_cast<long>(pw) * ph / 5);
    for (const Ref<Group>& g : level().orderedGroup) EXPECT_GT(count(g->color), 500) << g->gameObject().name.str();
    stbi_image_free(px);
    EXPECT_EQ(sheet.title, "Mushroom");
    EXPECT_EQ(sheet.caption, SavePicture::DayText(engine->clock().UnixMillis()));

    saver().Save();
    EXPECT_FALSE(FrameCapture::Pending());
    EXPECT_FALSE(Files::Exists(Pictures() + "/Mushroom-2.png"));
    EXPECT_EQ(saver().label->text, "SAVED");
    EXPECT_EQ(saver().keptTxt->text, "Kept as Mushroom-1.png");
    std::filesystem::remove_all(Pictures());
  }
}

TEST(SavePictureDay, TheDayIsWrittenOut) {
  struct Case {
    int64_t millis;
    const char* day;
  } cases[] = {{0, "1 January 1970"},
               {951782400000, "29 February 2000"},
               {1798934400000 + 86399999, "3 January 2027"},
               {-1, "31 December 1969"}};
  for (const Case& c : cases) EXPECT_EQ(SavePicture::DayText(c.millis), c.day) << c.millis;
}

// Where pictures cannot be kept (pictures/ is a file), or the screen went before the frame was
// drawn, one line says why, nothing is written, and the game goes on: NEXT loads the next level.
TEST_F(Finish, APictureThatCannotBeKeptGivesOneLineAndTheGameGoesOn) {
  Load(0);
  PlayToTheFinish();
  ASSERT_TRUE(StepUntil([&] { return saver().settled(); }, 600, 1.0 / 60));
  ASSERT_TRUE(Files::EnsureDirectory(data.dir));
  std::ofstream(Pictures()) << "not a folder";
  const std::vector<uint8_t> frame(static_cast<size_t>(Screen::width()) * static_cast<size_t>(Screen::height()) * 3, 90);
  auto read = [&] { return frame; };
  const size_t before = log.lines().size();
  log.ExpectError("picture not saved: ");
  saver().Save();
  EXPECT_EQ(ServeCaptures(read, Screen::width(), Screen::height()), 0);
  ASSERT_EQ(log.lines().size(), before + 1);
  EXPECT_EQ(log.lines().back().rfind("error: picture not saved: ", 0), 0u) << log.lines().back();
  EXPECT_EQ(saver().label->text, "NOT SAVED");

  // Asked, then NEXT before any frame was drawn: the request goes with its screen.
  bool told = false;
  CaptureRequest late;
  late.done = [&](bool saved, const std::string&) { told = !saved; };
  ASSERT_TRUE(FrameCapture::Request(std::move(late)));
  const int scene = engine->activeSceneId();
  Transform* next = GameManager::UI()->FindByScreen(UIScreen::LEVEL_COMPLETE_PANEL)->transform().Find("NextButton");
  next->gameObject().GetComponent<Button>()->Click();
  Step(2, 1.0 / 60);
  ASSERT_NE(engine->activeSceneId(), scene);
  EXPECT_EQ(ServeCaptures(read, Screen::width(), Screen::height()), 0);
  EXPECT_TRUE(told);
  EXPECT_EQ(level().gameObject().name, "Mushroom");  // test mode keeps the level; it was rebuilt
  EXPECT_FALSE(level().IsCompleted());
  EXPECT_TRUE(level().fillOrder.empty());
}

// SHARE on the complete screen sends the finished picture's PNG with its link: in the one share
// sheet where the device takes files, once the front end has drawn it; elsewhere the link at once
// and the PNG kept as SAVE PICTURE keeps it, so the player has both either way.
TEST_F(Finish, ShareSendsTheFinishedPictureWithItsLink) {
  struct Case {
    const char* what;
    bool sheet, filesInSheet;
    const char* word;
  } cases[] = {
      {"a share sheet that takes files", true, true, "SHARED"},
      {"a share sheet for links only", true, false, "SHARED"},
      {"a clipboard", false, false, "LINK COPIED"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FakeDeviceFiles* files = nullptr;
    Load(0, [&] {
      auto fake = std::make_unique<FakeDeviceFiles>();
      files = fake.get();
      files->sheet = c.sheet, files->filesInSheet = c.filesInSheet;
      engine->SetDeviceFiles(std::move(fake));
    });
    PlayToTheFinish();
    BaseScreen* screen = GameManager::UI()->FindByScreen(UIScreen::LEVEL_COMPLETE_PANEL);
    SharePicture& share = *screen->gameObject().GetComponentInChildren<SharePicture>(true);
    share.Share();
    if (c.filesInSheet) {
      EXPECT_EQ(share.label->text, "SHARING...");
      EXPECT_EQ(files->links, 0) << "the link waits for its picture";
      share.Share();  // a second tap while waiting asks for nothing more
    } else {
      EXPECT_EQ(files->links, 1);
    }
    ASSERT_TRUE(StepUntil([&] { return FrameCapture::Pending(); }, 600, 1.0 / 60));
    auto read = [] { return std::vector<uint8_t>(); };
    ASSERT_EQ(ServeCaptures(read, Screen::width(), Screen::height()), 1);
    EXPECT_EQ(files->links, 1);
    EXPECT_EQ(files->sharedUrl.rfind("https://example.org/#p=", 0), 0u) << files->sharedUrl;
    SharedPicture shared;
    std::string why;
    ASSERT_TRUE(DecodeShareCode(ShareCodeOfLink(files->sharedUrl), shared, why)) << why;
    EXPECT_EQ(shared.name, "Mushroom");
    EXPECT_EQ(share.label->text, c.word);
    EXPECT_EQ(share.pictureWithLink(), c.filesInSheet);
    const std::string kept = Pictures() + "/Mushroom-1.png";
    std::string png;
    if (c.filesInSheet) {
      ASSERT_TRUE(files->sharedFile.has_value());
      EXPECT_EQ(files->sharedFile->name, "Mushroom.png");
      EXPECT_EQ(files->sharedFile->type, "image/png");
      png = files->sharedFile->bytes;
      EXPECT_FALSE(Files::Exists(kept)) << "shared, not kept as well";
    } else {
      EXPECT_FALSE(files->sharedFile.has_value());
      ASSERT_TRUE(Files::ReadText(kept, png)) << "SAVE PICTURE's keeping: " << kept;
      EXPECT_EQ(saver().label->text, "SAVED");
    }
    EXPECT_EQ(png.rfind("\x89PNG\r\n\x1a\n", 0), 0u) << "not a PNG";
    int pw = 0, ph = 0, channels = 0;
    stbi_uc* px = stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(png.data()), static_cast<int>(png.size()),
                                        &pw, &ph, &channels, 3);
    ASSERT_NE(px, nullptr);
    stbi_image_free(px);
    EXPECT_GE(std::max(pw, ph), 1080) << "the picture SAVE PICTURE keeps";
    std::filesystem::remove_all(Pictures());
  }
}

// Level names come from files players may write: a picture's name never leaves pictures/.
TEST(FrameCaptureNames, ANameIsAlwaysASafeFileName) {
  struct Case {
    std::string in, out;
  } cases[] = {{"Mushroom", "Mushroom"},       {"../../etc/x", "------etc-x"}, {"", "picture"},
               {"my cat.jpg", "my-cat-jpg"},   {"a/b\\c", "a-b-c"},           {std::string(80, 'x'), std::string(48, 'x')},
               {"red_fish-2", "red_fish-2"}};
  for (const Case& c : cases) EXPECT_EQ(FrameCapture::SafeName(c.in), c.out) << c.in;
}

}  // namespace
}  // namespace bq::testing
