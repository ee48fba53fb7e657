#pragma once
// The gallery's content: its thumbnails atlas and categories (the library's,
// then the player's own pictures), the PICTURES screen over the menu, and the
// menu's picture of the day with the streak beside it.
#include <string>
#include <vector>

#include "content/level_file.h"
#include "platform/image_atlas.h"
#include "ui/gallery.h"

namespace bq {

class MenuPanel;
class Transform;

inline constexpr const char* kGalleryAtlas = "gallery";
inline constexpr const char* kDailyAtlas = "daily";  // the menu's picture of the day alone
// Pixels per side of a thumbnail in the atlas.
inline constexpr int kThumbPixels = 64;

// Draws each picture twice into the atlas, in its colours and in grey, each
// in a square cell of `cell` pixels, its beads as discs; the atlas's version
// rises. Returns each picture's two rectangles (colour, grey) in atlas fractions.
std::vector<std::pair<Rect, Rect>> FillThumbnails(ImageAtlas& atlas, const std::vector<LevelDefinition>& pictures,
                                                  int cell = kThumbPixels);
// The same, and a third thumbnail of each picture whose `parts` entry lists beads (indices of the
// level's beads, group by group as the level numbers them): those beads in colour, the rest grey.
struct Thumbnails {
  Rect colour, grey, part;  // part: as grey when the picture has none
};
std::vector<Thumbnails> FillThumbnails(ImageAtlas& atlas, const std::vector<LevelDefinition>& pictures,
                                       const std::vector<std::vector<int>>& parts, int cell = kThumbPixels);

// The gallery's categories now: every library picture that reads, "YOURS"
// with the player's imported pictures, then "IN PROGRESS" with the pictures
// begun, the most recent first (only while there are some), each marked
// finished from the gallery record and begun from its half-way record; their
// thumbnails are drawn when their category shows.
std::vector<GalleryCategory> GalleryCategories();
// Lays out the atlas "gallery" for the thumbnails of one category of the last
// listing, and sets its items' rectangles: one category at a time, so the
// atlas stays one small texture (about 2048 x 700 for the largest) however
// large the library grows. The thumbnails themselves are drawn after, a few
// pictures a frame, so that opening a tab stays within a frame.
void DrawGalleryCategory(GalleryCategory& category);
// Draws the next `most` pictures of the category laid out last (reading their level files);
// true once every one is drawn.
bool DrawMoreThumbnails(int most);
// Pictures drawn into the gallery's atlas each frame: about 2 ms on two software cores, so the
// largest category shows whole within a dozen frames.
inline constexpr int kThumbnailsPerFrame = 16;

// The PICTURES button and the picture of the day in the menu's footer row at
// `y`, and the gallery's panel over the whole menu.
void BuildGalleryContent(MenuPanel& menu, Transform& menuPanel, Transform& footer, float y);

}  // namespace bq

namespace bq {
class PictureChooser;
inline constexpr const char* kPreviewAtlas = "preview";  // the photo's bead picture before it is made
// Shown over the menu when a photo is picked: the bead picture it makes, a
// choice of size and colours, MAKE and CANCEL (ui/import_preview.h); wired
// into the chooser so that a photo is shown before it is made.
void BuildImportPreview(MenuPanel& menu, Transform& menuPanel, PictureChooser& chooser);
// Shown over the menu for a picture that arrived as a share link: the picture, its name, size
// and colours, PLAY, KEEP and CANCEL (ui/link_preview.h).
void BuildLinkPreview(MenuPanel& menu, Transform& menuPanel);
}  // namespace bq
