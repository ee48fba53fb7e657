// PICTURES on the menu: the categories and their thumbnails from one atlas,
// grey until finished; a tap plays one, a drag scrolls and plays none; your
// own pictures are a category; the gallery fits every screen shape.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <set>

#include "app/bot.h"
#include "app/scene_find.h"
#include "content/gallery_content.h"
#include "content/assets.h"
#include "content/imported_levels.h"
#include "content/level_file.h"
#include "content/library.h"
#include "stage/stage.h"
#include "game/gallery_record.h"
#include "platform/clock.h"
#include "platform/image_atlas.h"
#include "platform/input.h"
#include "platform/joystick.h"
#include "player/player.h"
#include "support/main_scene_fixture.h"
#include "picture/beed.h"
#include "player/player.h"
#include "ui/gallery.h"
#include "game/game_state.h"
#include "game/played_picture.h"

namespace bq {
namespace {

// gallery() looks the component up through the menu panel on each call and dereferences what it
// finds, so the main scene has to be loaded first. The tests therefore take their reference after
// LoadMain, never before it.
class GalleryTest : public testing::PhoneSceneTest {
 protected:
  static Gallery& gallery() {
    return *GameManager::UI()->FindByScreen(UIScreen::MENU_PANEL)->GetComponent<Gallery>();
  }
  // A press, a move of `dy` screen pixels over a few frames, a release.
  void Drag(Vector2 from, float dy) {
    // The move is spread over five frames, each with its own Step, so that the gallery sees the
    // pointer travel: with dy = 400 it reads 80, 160, 240, 320 and 400 pixels from the start. A
    // press and release handed in without a frame between them count as a tap, as a later test
    // shows. The release is at the last move's place and adds no distance.
    InputSystem::Get().Press(from);
    Step();
    for (int i = 1; i <= 5; ++i) {
      InputSystem::Get().MoveTo({from.x, from.y + dy * static_cast<float>(i) / 5});
      Step();
    }
    InputSystem::Get().Release({from.x, from.y + dy});
    Step();
  }
};

// The player's own picture and the finished record are both put in place before LoadMain, so that
// the gallery finds them when it lists its pictures. The library's first picture is the finished
// one and its second stays unfinished, which gives cells 0 and 1 to compare.
TEST_F(GalleryTest, TheCategoriesShowTheirPicturesGreyUntilFinishedAndInColourAfter) {
  Files::EnsureDirectory(ImportedLevelsDir());
  // The smallest picture with two colours: one grid row, "RB", gives one red and one blue bead.
  // Its strong colours are what the saturation check on the YOURS tab relies on.
  Files::WriteTextAtomic(ImportedLevelFile("Mine"), "name Mine\ngroup R 220 40 40 red\ngroup B 40 90 220 blue\ngrid\nRB\n");
  const Library& lib = LibraryAsset();
  const LibraryPicture& first = *lib.In(lib.categories[0]).front();
  // The time is chosen to show the rounding: 99.6 s becomes 100 s, which the cell writes as 1:40,
  // where cutting the fraction off would give 1:39.
  PlayerGallery().Finish(first.path(), 99.6, 1);
  LoadMain();
  TapButton("GalleryButton");
  Gallery& g = gallery();
  ASSERT_TRUE(g.isOpen());
  EXPECT_EQ(GameManager::status(), GameManager::Status::NOT_STARTED) << "opening the gallery starts no level";
  // One category more than the library has: YOURS. No picture has been begun here, so there is no
  // IN PROGRESS category, which would otherwise come last and break the back() checks below.
  ASSERT_EQ(g.categories().size(), lib.categories.size() + 1);
  EXPECT_EQ(g.categories().back().title, "YOURS");
  ASSERT_EQ(g.categories().back().items.size(), 1u);
  EXPECT_EQ(g.categories().back().items[0].path, "Imported/Mine");

  // One atlas holds every thumbnail, each in its own rectangle.
  const ImageAtlas* atlas = Atlases::ForSprite(ImageAtlas::Sprite(kGalleryAtlas));
  ASSERT_NE(atlas, nullptr);
  EXPECT_EQ(atlas->rgba.size(), static_cast<size_t>(atlas->width * atlas->height * 4));
  // It holds the category on show, so it stays within the texture size every WebGL2 device has.
  EXPECT_LE(atlas->width, 2048);
  EXPECT_LE(atlas->height, 2048);
  ASSERT_EQ(g.cells().size(), lib.In(lib.categories[0]).size());
  const Image* done = g.cells()[0]->GetComponent<Image>();
  const Image* todo = g.cells()[1]->GetComponent<Image>();
  EXPECT_EQ(done->sprite, "atlas:gallery");
  // Both cells use the same atlas sprite, so the rectangle alone decides whether a thumbnail shows
  // in grey or in colour. Comparing x is enough because a picture's grey and coloured copies start
  // at different x, as the last of these three checks confirms.
  EXPECT_EQ(done->uvRect.x, g.categories()[0].items[0].colourUv.x);
  EXPECT_EQ(todo->uvRect.x, g.categories()[0].items[1].greyUv.x);
  EXPECT_NE(todo->uvRect.x, g.categories()[0].items[1].colourUv.x);
  ASSERT_NE(g.cells()[0]->transform().Find("BestTime"), nullptr);
  EXPECT_EQ(g.cells()[0]->transform().Find("BestTime")->gameObject().GetComponent<Text>()->text, "1:40");
  EXPECT_EQ(g.cells()[1]->transform().Find("BestTime"), nullptr) << "no time before it is finished";
  // A grey thumbnail has no colour; its coloured twin has some.
  auto saturation = [&](const Rect& uv) {
    // The measure is the widest gap between a pixel's strongest and weakest channel: (220, 40, 40)
    // gives 180, a pure grey gives 0. The uv rectangle is in fractions of the atlas, so it is
    // scaled by the atlas size to find the first pixel. Pixels that are not fully opaque are
    // passed over, so the ground round the beads and any soft edge do not count.
    int most = 0;
    const int x0 = static_cast<int>(uv.x * static_cast<float>(atlas->width)), y0 = static_cast<int>(uv.y * static_cast<float>(atlas->height));
    for (int y = y0; y < y0 + kThumbPixels; ++y)
      for (int x = x0; x < x0 + kThumbPixels; ++x) {
        const unsigned char* p = &atlas->rgba[(static_cast<size_t>(y) * static_cast<size_t>(atlas->width) + static_cast<size_t>(x)) * 4];
        if (p[3] < 255) continue;
        most = std::max(most, std::max({p[0], p[1], p[2]}) - std::min({p[0], p[1], p[2]}));
      }
    return most;
  };
  int colourful = 0;
  for (const GalleryItem& item : g.categories()[0].items) {
    EXPECT_LE(saturation(item.greyUv), 24) << item.title;  // a grey with a slight blue tint, even for black
    colourful = std::max(colourful, saturation(item.colourUv));
  }
  // The bound is on the most colourful picture of the category, not on each one, since a picture
  // may rightly be made of greys or other dull colours.
  EXPECT_GE(colourful, 100);

  // Tabs are numbered from 0 with the library's categories first, so the library's category count
  // is the number of the tab after them, YOURS.
  TapButton("Tab" + std::to_string(lib.categories.size()));
  EXPECT_EQ(g.category(), static_cast<int>(lib.categories.size()));
  ASSERT_EQ(g.cells().size(), 1u);
  // Drawn again for this tab: its own picture in the atlas, where the library's first was.
  const GalleryItem& mine = g.categories().back().items[0];
  EXPECT_EQ(g.cells()[0]->GetComponent<Image>()->uvRect.x, mine.greyUv.x);
  EXPECT_GE(saturation(mine.colourUv), 100) << "red and blue";
  TapButton("CloseGallery");
  EXPECT_FALSE(g.isOpen());
  EXPECT_EQ(GameManager::status(), GameManager::Status::NOT_STARTED) << "BACK starts no level";
}

TEST_F(GalleryTest, ThumbnailsAreDrawnAFewEachFrameAndNotAgainForTheSameTab) {
  LoadMain();
  TapButton("GalleryButton");
  Gallery& g = gallery();
  const ImageAtlas& atlas = *Atlases::ForSprite(ImageAtlas::Sprite(kGalleryAtlas));
  // The first tab's pictures, as listed at the last opening.
  const size_t count = g.categories()[0].items.size();
  // The first count below expects an unfinished category. With no more pictures than a frame or
  // two can draw, the opening could already have drawn them all and the test would show nothing
  // about sharing the work out.
  ASSERT_GT(count, static_cast<size_t>(2 * kThumbnailsPerFrame)) << "a category larger than a frame's share";
  // Counts a picture as drawn once its coloured rectangle holds one fully opaque pixel, and stops
  // looking there. The corner is rounded rather than cut off, because a fraction times the atlas
  // size can come out just below a whole pixel: 127.99 would become 127 and the scan would take in
  // a column of the neighbouring thumbnail.
  auto drawn = [&] {
    size_t n = 0;
    for (const GalleryItem& item : g.categories()[0].items) {
      const int x0 = static_cast<int>(std::lround(item.colourUv.x * static_cast<float>(atlas.width)));
      const int y0 = static_cast<int>(std::lround(item.colourUv.y * static_cast<float>(atlas.height)));
      bool any = false;
      for (int y = y0; y < y0 + kThumbPixels && !any; ++y)
        for (int x = x0; x < x0 + kThumbPixels && !any; ++x)
          any = atlas.rgba[(static_cast<size_t>(y) * static_cast<size_t>(atlas.width) + static_cast<size_t>(x)) * 4 + 3] == 255;
      n += any;
    }
    return n;
  };
  EXPECT_LT(drawn(), count) << "the opening frame draws a share of them, not all";
  // Division rounded up, so that a last, partly used frame counts: 40 pictures at 6 a frame would
  // need (40 + 5) / 6 = 7 frames, not 6.
  const size_t frames = (count + kThumbnailsPerFrame - 1) / kThumbnailsPerFrame;
  Step(static_cast<int>(frames));
  EXPECT_EQ(drawn(), count) << "every one within " << frames << " frames";
  // Each frame's pictures were rows of the same atlas: a front end uploads only those.
  EXPECT_GT(atlas.version, atlas.wholeVersion);
  EXPECT_TRUE(atlas.ChangedRowsSince(atlas.wholeVersion));

  // The version moves on with each change to the atlas, so finding the same number after closing,
  // opening and three more frames shows that no thumbnail was drawn again.
  const uint32_t version = atlas.version;
  TapButton("CloseGallery");
  TapButton("GalleryButton");
  Step(3);
  EXPECT_EQ(atlas.version, version) << "BACK and PICTURES again draw nothing";
  EXPECT_EQ(drawn(), count);
  // The atlas holds one category at a time, so showing Tab1 takes the place of the first tab's
  // thumbnails. Coming back to Tab0 must then lay the atlas out afresh, which is why wholeVersion,
  // and not just version, has to pass the number noted before.
  TapButton("Tab1");
  Step(static_cast<int>(frames));
  TapButton("Tab0");
  EXPECT_GT(atlas.wholeVersion, version) << "another tab in between: laid out and drawn again";
  Step(static_cast<int>(frames));
  EXPECT_EQ(drawn(), count);
}

TEST_F(GalleryTest, ADragScrollsTheGridAndPlaysNothingATapPlaysAPicture) {
  LoadMain();
  TapButton("GalleryButton");
  Gallery& g = gallery();
  ASSERT_GT(g.maxScroll(), 0) << "a category of 40 does not fit one screen";
  ASSERT_TRUE(g.cells()[0]->activeSelf());
  const std::string last = g.cells().back()->name;
  EXPECT_FALSE(g.cells().back()->activeSelf()) << "rows out of view are off";

  const Vector2 start = CentreOf(*g.cells()[0]);
  // Upwards on the screen, further down the list: it scrolls, and nothing else moves. No stick is
  // drawn and the character stays where it stood.
  const Vector3 stood = GameManager::Player()->transform().position();
  InputSystem::Get().Press(start);
  Step();
  for (int i = 1; i <= 5; ++i) {
    InputSystem::Get().MoveTo({start.x, start.y + 60.0f * static_cast<float>(i)});
    Step();
    Joystick* stick = FindInScene<Joystick>([](GameObject&, Joystick&) { return true; }, true);
    ASSERT_NE(stick, nullptr);
    EXPECT_FALSE(stick->visible()) << "the stick is drawn over the gallery";
  }
  InputSystem::Get().Release({start.x, start.y + 300});
  // The ten frames after the release give a level time to start if the drag had been taken for a
  // tap, so the checks below would catch it.
  Step(10);
  EXPECT_LT(Vector3::Distance(GameManager::Player()->transform().position(), stood), 0.01f);
  EXPECT_GT(g.scroll(), 100);
  EXPECT_EQ(PlayedPicture::Current().chosen, "") << "the drag ended over a thumbnail, and played nothing";
  EXPECT_EQ(GameManager::status(), GameManager::Status::NOT_STARTED);
  // Twenty drags of 400 pixels are far more than the list needs, so the scroll is pushed hard
  // against its end. It must equal maxScroll exactly, with no overshoot left over.
  for (int i = 0; i < 20; ++i) Drag(start, 400);
  EXPECT_EQ(g.scroll(), g.maxScroll()) << "held at the end";
  EXPECT_TRUE(g.cells().back()->activeSelf());
  EXPECT_FALSE(g.cells()[0]->activeSelf());
  // The other end is held in the same way: a negative position becomes 0.
  g.ScrollTo(-50);
  EXPECT_EQ(g.scroll(), 0);
  g.Close();
  EXPECT_TRUE(FindInScene<Joystick>([](GameObject&, Joystick&) { return true; }, true)->gameObject().activeSelf())
      << "the stick comes back with the menu";
  TapButton("GalleryButton");

  // After a drag, a quick touch whose press and release reach the same frame (as a browser may
  // hand them in) is a tap, and plays.
  Drag(CentreOf(*g.cells()[4]), -300);  // down, past the top: held at the top
  // The list has to be back at the top before the tap, so that the third cell is in view and its
  // centre is a place on the screen that can be touched.
  ASSERT_EQ(g.scroll(), 0);
  ASSERT_EQ(GameManager::status(), GameManager::Status::NOT_STARTED);
  // A frame between the drag's release and the next press keeps the two gestures apart.
  Step();
  // The path is copied before the tap, so the comparison afterwards does not need the gallery once
  // the level is playing. The level's name is the part after the last slash: "Imported/Mine" gives
  // "Mine".
  const std::string path = g.categories()[0].items[2].path;
  const Vector2 at = CentreOf(*g.cells()[2]);
  InputSystem::Get().Press(at);
  InputSystem::Get().Release(at);
  Step(2);
  ASSERT_EQ(GameState::Current().startupError, "");
  EXPECT_EQ(LevelName(), path.substr(path.rfind('/') + 1));
  EXPECT_EQ(GameManager::status(), GameManager::Status::STARTED) << "playing at once";
}

// A tablet held sideways: the menu's footer stands in one row (PICTURES, the picture of the day,
// TAP TO PLAY, YOUR PICTURES), lower than upright, so the picture above gets the height; turned
// upright again the rows stack as before.
TEST_F(GalleryTest, HeldSidewaysTheMenusFooterIsOneRow) {
  // The last case is wider than it is tall and still stacks its rows, so being wider than tall is
  // not enough for one row. The three that do get it are about 1.6 to 1.8 times as wide as they
  // are tall.
  struct Case {
    int w, h;
    bool oneRow;
  } cases[] = {{1138, 712, true}, {1280, 800, true}, {1920, 1080, true}, {540, 960, false}, {1024, 1000, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
    // The size is set before the scene loads, so the menu is built for that shape. The two frames
    // and the forced canvas update let the layout settle before any rectangle is read.
    Screen::SetSize(c.w, c.h);
    LoadMain();
    Step(2);
    Canvas::ForceUpdateCanvases(false);
    std::vector<Rect> row;
    for (const char* name : {"GalleryButton", "DailyButton", "PicturesButton"})
      row.push_back(ButtonNamed(name)->GetComponent<RectTransform>()->GetScreenRect().bounds);
    Transform* tap = GameManager::UI()->FindByScreen(UIScreen::MENU_PANEL)->transform().Find("Footer")->Find("MenuRows")->Find("Tap");
    row.push_back(tap->gameObject().GetComponent<RectTransform>()->GetScreenRect().bounds);
    bool level = true;
    // yMin + yMax is twice the middle's height, so a difference under 4 means middles less than 2
    // pixels apart. Comparing middles rather than edges lets items of different heights stand in
    // one row.
    for (const Rect& r : row) level = level && std::fabs((r.yMin() + r.yMax()) - (row[0].yMin() + row[0].yMax())) < 4;
    EXPECT_EQ(level, c.oneRow);
    std::string all;
    for (auto& p : Stage::Find()->LayoutProblems()) all += "\n  " + p;
    EXPECT_EQ(all, "");
  }
}

TEST_F(GalleryTest, TheSizeChoiceShowsThePicturesOfOneSizeOnEveryTabEachMarkedWithItsSize) {
  LoadMain();
  TapButton("GalleryButton");
  Gallery& g = gallery();
  const size_t all = g.cells().size();
  ASSERT_EQ(all, g.categories()[0].items.size());
  struct Case {
    const char* button;
    PictureSize size;
    const char* mark;
  };
  for (const Case& c : {Case{"SizeSMALL", PictureSize::Small, "S "}, Case{"SizeMEDIUM", PictureSize::Medium, "M "},
                        Case{"SizeLARGE", PictureSize::Large, "L "}}) {
    SCOPED_TRACE(c.button);
    TapButton(c.button);
    ASSERT_EQ(g.sizeShown(), c.size);
    // Checks the first tab and the last library category. The final tab, YOURS, is left out
    // because it has no pictures in this test and would fail the check that each size is found.
    for (int tab : {0, static_cast<int>(g.categories().size()) - 2}) {
      TapButton("Tab" + std::to_string(tab));
      const auto& items = g.categories()[static_cast<size_t>(tab)].items;
      const size_t wanted = static_cast<size_t>(
          std::count_if(items.begin(), items.end(), [&](const GalleryItem& i) { return i.size == c.size; }));
      ASSERT_GT(wanted, 0u) << "every category has every size";
      ASSERT_EQ(g.cells().size(), wanted) << "the choice holds on another tab";
      for (size_t k = 0; k < g.cells().size(); ++k) {
        // A cell's place among those shown differs from its place in the category once a size is
        // chosen; shownItems() gives the second from the first. If items 3 and 7 are the ones of
        // this size, cell 1 stands for item 7.
        const GalleryItem& item = items[static_cast<size_t>(g.shownItems()[k])];
        EXPECT_EQ(item.size, c.size);
        EXPECT_EQ(g.cells()[k]->transform().Find("Size")->gameObject().GetComponent<Text>()->text,
                  c.mark + std::to_string(item.beads));
      }
      // The total is the number of pictures shown, not the category's, and the count starts at 0
      // because nothing has been finished in this test.
      EXPECT_EQ(g.statusTxt->text, "0 of " + std::to_string(wanted) + " finished");
    }
    // Back to the first tab for the next size. After the last round this leaves LARGE chosen on
    // Tab0, the state the tap below starts from.
    TapButton("Tab0");
  }
  // A tap plays the picture under it, not the one at its place in the whole list.
  ASSERT_GT(g.cells().size(), 1u);
  const std::string path = g.categories()[0].items[static_cast<size_t>(g.shownItems()[1])].path;
  Tap(CentreOf(*g.cells()[1]));
  Step(2);
  ASSERT_EQ(GameState::Current().startupError, "");
  EXPECT_EQ(LevelName(), path.substr(path.rfind('/') + 1));
}

TEST_F(GalleryTest, TheSizeChoiceWithNothingOfItsSizeSaysSoAndALLShowsEverything) {
  Files::EnsureDirectory(ImportedLevelsDir());
  Files::WriteTextAtomic(ImportedLevelFile("Mine"), "name Mine\ngroup R 220 40 40 red\ngroup B 40 90 220 blue\ngrid\nRB\n");
  LoadMain();
  TapButton("GalleryButton");
  Gallery& g = gallery();
  // LARGE is chosen on a library tab and carried over to YOURS, whose one picture of two beads
  // counts as small, so the filtered list there is empty.
  TapButton("SizeLARGE");
  TapButton("Tab" + std::to_string(g.categories().size() - 1));  // YOURS: one picture of two beads
  EXPECT_TRUE(g.cells().empty());
  EXPECT_EQ(g.statusTxt->text, "no LARGE pictures here");
  TapButton("SizeALL");
  EXPECT_FALSE(g.sizeShown().has_value());
  ASSERT_EQ(g.cells().size(), 1u);
  EXPECT_EQ(g.cells()[0]->transform().Find("Size")->gameObject().GetComponent<Text>()->text, "S 2");
}

TEST_F(GalleryTest, TheMenuAndTheGalleryFitEveryScreenShape) {
  for (auto [w, h] : {std::pair{540, 960}, {444, 962}, {1280, 720}, {320, 480}}) {
    SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
    Screen::SetSize(w, h);
    LoadMain();
    Step(2);
    Canvas::ForceUpdateCanvases(false);
    std::string all;
    for (auto& p : Stage::Find()->LayoutProblems()) all += "\n  " + p;
    EXPECT_EQ(all, "") << "the menu with PICTURES and the picture of the day";

    TapButton("GalleryButton");
    Gallery& g = gallery();
    Canvas::ForceUpdateCanvases(false);
    // The tabs, the title and BACK on the screen and apart; a whole row of thumbnails in view.
    std::vector<Rect> fixed;
    for (size_t i = 0; i < g.categories().size(); ++i)
      fixed.push_back(ButtonNamed("Tab" + std::to_string(i))->GetComponent<RectTransform>()->GetScreenRect().bounds);
    for (const char* size : {"SizeALL", "SizeSMALL", "SizeMEDIUM", "SizeLARGE"})
      fixed.push_back(ButtonNamed(size)->GetComponent<RectTransform>()->GetScreenRect().bounds);
    fixed.push_back(ButtonNamed("CloseGallery")->GetComponent<RectTransform>()->GetScreenRect().bounds);
    // Each pair is compared once. Two rectangles overlap only if they do so both across and up,
    // and the extra 1 forgives rounding: a right edge at 100 against a left edge at 99.5 still
    // counts as apart, since 100 is not above 100.5.
    for (size_t i = 0; i < fixed.size(); ++i) {
      EXPECT_GE(fixed[i].xMin(), -1) << i;
      EXPECT_LE(fixed[i].xMax(), static_cast<float>(w) + 1) << i;
      for (size_t j = i + 1; j < fixed.size(); ++j)
        EXPECT_FALSE(fixed[i].xMax() > fixed[j].xMin() + 1 && fixed[j].xMax() > fixed[i].xMin() + 1 &&
                     fixed[i].yMax() > fixed[j].yMin() + 1 && fixed[j].yMax() > fixed[i].yMin() + 1)
            << i << " overlaps " << j;
    }
    // The first cell must lie wholly within the viewport's height, which shows that at least one
    // full row fits between the fixed controls even on the smallest screen. The loop below then
    // checks that none of those controls lies over it.
    const Rect view = g.viewport->GetScreenRect().bounds;
    const Rect cell = g.cells()[0]->GetComponent<RectTransform>()->GetScreenRect().bounds;
    EXPECT_GE(cell.yMin(), view.yMin());
    EXPECT_LE(cell.yMax(), view.yMax() + 1);
    for (const Rect& f : fixed) EXPECT_FALSE(f.yMin() < cell.yMax() - 1 && f.yMax() > cell.yMin() + 1 && f.xMin() < cell.xMax() && f.xMax() > cell.xMin());
    TapButton("CloseGallery");
  }
}

}  // namespace
}  // namespace bq

namespace bq {
namespace {

// Time stands still unless the test changes millis, so the moment stored with each picture is
// known exactly. The engine takes ownership of the clock; the test keeps a plain pointer to move
// it, good for as long as the engine holds on to the clock.
struct FixedClock : WallClock {
  int64_t millis;
  explicit FixedClock(int64_t m) : millis(m) {}
  int64_t UnixMillis() override { return millis; }
};

// A picture begun and left: its path, and the places (column, row) of the beads filled.
struct Begun {
  std::string path;
  // Parsed by the test straight from the picture's file, so its size and bead places do not come
  // from the running level they are compared with.
  LevelDefinition def;
  std::set<std::pair<int, int>> filled;
};

class InProgressTest : public GalleryTest {
 protected:
  // Plays the library picture until at least `beads` of it are kept, then goes back to the menu.
  Begun PlayPart(const std::string& path, size_t beads) {
    Begun b{path, {}, {}};
    std::string text, why;
    // Swaps the path's first part for the library's folder and keeps the slash: "X/Animals/Cat"
    // becomes that folder followed by "/Animals/Cat.txt".
    const std::string file = std::string(kLibraryFolder) + path.substr(path.find('/')) + ".txt";
    EXPECT_TRUE(Files::ReadText(Assets::Dir() + "/" + file, text)) << file;
    EXPECT_TRUE(ParseLevel(text, file, b.def, why)) << why;
    // The choice must be made before the reload, because the new scene reads it to build this
    // picture and start it at once, as the status check confirms.
    PlayedPicture::Current().chosen = path;
    Reload();
    EXPECT_EQ(GameManager::status(), GameManager::Status::STARTED);
    Bot bot;
    Level* level = GameManager::Level();
    // The bound of 7200 frames ends the loop if the bot gets stuck. Several beads may fill between
    // two checks, so the count can pass `beads`; callers use the places gathered below, not the
    // number they asked for.
    for (int i = 0; i < 60 * 120 && level->fillOrder.size() < beads; ++i) {
      bot.Tick();
      Step();
    }
    // Until the throw's record is written: its balls landed and its run ended.
    for (int i = 0; i < 60 * 10 && (!level->beeds.empty() && GameManager::Player()->dropCor.running()); ++i) Step();
    Step(2);
    // Bead positions are centred on the picture, so adding half of (size - 1) turns them back into
    // grid places: in a picture 4 wide cx is 1.5, and a bead at x = -1.5 is in column 0, one at
    // 1.5 in column 3. Rounding removes float noise. This has to be read before the reload below
    // replaces the level.
    const float cx = (static_cast<float>(b.def.width) - 1) / 2, cy = (static_cast<float>(b.def.height) - 1) / 2;
    for (int index : level->fillOrder) {
      const Vector3 p = level->beeds[static_cast<size_t>(index)]->transform().localPosition();
      b.filled.emplace(static_cast<int>(std::lround(p.x + cx)), static_cast<int>(std::lround(p.y + cy)));
    }
    Reload();  // left half-way: the menu of the rotation
    Step();
    return b;
  }
};

TEST_F(InProgressTest, PicturesBegunAreMarkedListedMostRecentFirstAndContinuedFromTheMenu) {
  auto clock = std::make_unique<FixedClock>(1'000'000);
  FixedClock* now = clock.get();
  engine.SetClock(std::move(clock));
  LoadMain();
  Step();
  EXPECT_EQ(ButtonNamed("ContinueButton"), nullptr) << "nothing begun, nothing to continue";
  const Library& lib = LibraryAsset();
  const std::string firstPath = lib.In(lib.categories[0])[1]->path(), laterPath = lib.In(lib.categories[1])[0]->path();
  LogCapture quiet(false);
  const Begun first = PlayPart(firstPath, 10);
  // A minute passes between the two pictures, so their stored times differ. With equal times "the
  // last played first" would have nothing to decide it.
  now->millis += 60'000;
  const Begun later = PlayPart(laterPath, 5);
  ASSERT_FALSE(first.filled.empty());
  ASSERT_FALSE(later.filled.empty());

  TapButton("GalleryButton");
  Gallery& g = gallery();
  ASSERT_EQ(g.categories().size(), lib.categories.size() + 2);
  TapButton("Tab" + std::to_string(g.categories().size() - 1));
  const GalleryCategory& going = g.categories().back();
  EXPECT_EQ(going.title, "IN PROGRESS");
  ASSERT_EQ(going.items.size(), 2u);
  EXPECT_EQ(going.items[0].path, laterPath) << "the last played first";
  EXPECT_EQ(going.items[1].path, firstPath);
  EXPECT_EQ(g.category(), static_cast<int>(g.categories().size()) - 1);
  EXPECT_EQ(g.statusTxt->text, "2 pictures begun, the last played first");

  const ImageAtlas& atlas = *Atlases::ForSprite(ImageAtlas::Sprite(kGalleryAtlas));
  for (size_t i = 0; i < 2; ++i) {
    const Begun& b = i == 0 ? later : first;
    const GalleryItem& item = going.items[i];
    SCOPED_TRACE(item.path);
    // The share is of beads, not of groups. The label cuts the percentage down rather than
    // rounding it: 10 of 64 beads is 0.156, shown as 15%.
    const float share = static_cast<float>(b.filled.size()) / static_cast<float>(b.def.beads.size());
    EXPECT_FLOAT_EQ(item.share, share);
    const Image* img = g.cells()[i]->GetComponent<Image>();
    EXPECT_EQ(img->uvRect.x, item.partUv.x);
    EXPECT_EQ(img->uvRect.y, item.partUv.y);
    Transform* mark = g.cells()[i]->transform().Find("Share");
    ASSERT_NE(mark, nullptr);
    EXPECT_EQ(mark->gameObject().GetComponent<Text>()->text, std::to_string(static_cast<int>(share * 100)) + "%");
    // Each bead's middle in the part's thumbnail: as in colour where it is filled, as grey elsewhere.
    const int side = std::max(b.def.width, b.def.height);
    // The picture's longer side fills the thumbnail less one pixel at each edge, and the shorter
    // side is centred. With 66-pixel thumbnails, a picture 16 by 8 would get beads of 4 pixels, ox
    // = (66 - 64) / 2 = 1 and oy = (66 - 32) / 2 = 17, so the middle of the bead at column 0, row
    // 0 is pixel (3, 19) of the thumbnail.
    const float bead = static_cast<float>(kThumbPixels - 2) / static_cast<float>(side);
    auto pixel = [&](const Rect& uv, int column, int row) {
      const float ox = (static_cast<float>(kThumbPixels) - bead * static_cast<float>(b.def.width)) / 2;
      const float oy = (static_cast<float>(kThumbPixels) - bead * static_cast<float>(b.def.height)) / 2;
      const int x = static_cast<int>(uv.x * static_cast<float>(atlas.width) + ox + (static_cast<float>(column) + 0.5f) * bead);
      const int y = static_cast<int>(uv.y * static_cast<float>(atlas.height) + oy + (static_cast<float>(row) + 0.5f) * bead);
      const unsigned char* p = &atlas.rgba[(static_cast<size_t>(y) * static_cast<size_t>(atlas.width) + static_cast<size_t>(x)) * 4];
      return std::array<int, 3>{p[0], p[1], p[2]};
    };
    size_t coloured = 0;
    for (const LevelDefinition::Bead& d : b.def.beads) {
      const bool filled = b.filled.count({d.column, d.row}) > 0;
      // The expected colour is read from the picture's own coloured or grey thumbnail at the same
      // place, so no colour values are written into the test.
      const auto want = pixel(filled ? item.colourUv : item.greyUv, d.column, d.row);
      EXPECT_EQ(pixel(item.partUv, d.column, d.row), want) << d.column << "," << d.row << (filled ? " filled" : "");
      coloured += filled;
    }
    // Makes sure each place gathered from the level matched a bead of the file. A place that
    // matched none would be skipped without notice by the loop above and leave this count short.
    EXPECT_EQ(coloured, b.filled.size());
  }
  // In its own category the picture is marked too.
  const GalleryCategory& own = g.categories()[0];
  const auto it = std::find_if(own.items.begin(), own.items.end(), [&](const GalleryItem& x) { return x.path == firstPath; });
  ASSERT_NE(it, own.items.end());
  EXPECT_TRUE(it->begun);
  TapButton("CloseGallery");

  // CONTINUE plays the last left half-way, where it was.
  Button* go = ButtonNamed("ContinueButton");
  ASSERT_NE(go, nullptr);
  const std::string what = go->transform().Find("What")->gameObject().GetComponent<Text>()->text;
  // `going` still refers to the gallery's own list, so this relies on closing the gallery leaving
  // its categories in place.
  EXPECT_NE(what.find(std::to_string(static_cast<int>(going.items[0].share * 100)) + "%"), std::string::npos) << what;
  TapButton("ContinueButton");
  EXPECT_EQ(LevelName(), laterPath.substr(laterPath.rfind('/') + 1));
  EXPECT_EQ(GameManager::status(), GameManager::Status::STARTED);
  // The beads kept from the earlier visit are put back into the fill order, so its length on
  // return must equal the number of places noted when the picture was left.
  EXPECT_EQ(GameManager::Level()->fillOrder.size(), later.filled.size()) << "resumed where it was left";
}

}  // namespace
}  // namespace bq
