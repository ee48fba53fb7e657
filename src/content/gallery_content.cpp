/*
 * Lists the pictures a player can choose, draws their thumbnails into atlases, and builds the
 * gallery with the panels and menu cards around it. GalleryCategories makes the listing and notes
 * where each picture comes from; DrawGalleryCategory lays out one category's cells and hands out
 * their places; DrawMoreThumbnails then fills those cells a few at a time. The three share two
 * records kept in the engine's store, the last listing and the drawn category, and must run in
 * that order. The Build functions create the objects and give each behaviour its work as
 * functions, so the ui classes need not know about files or levels.
 */
#include "content/gallery_content.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <map>
#include <optional>
#include <utility>

#include "content/assets.h"
#include "content/data_backup.h"
#include "content/editor_content.h"
#include "content/imported_levels.h"
#include "content/level_template.h"
#include "content/library.h"
#include "content/main_scene.h"
#include "content/shared_level.h"
#include "import/picture_import.h"
#include "stage/bead_scale.h"
#include "stage/legibility.h"
#include "stage/stage.h"
#include "content/ui_element.h"
#include "stage/ui_layout.h"
#include "game/gallery_record.h"
#include "game/daily_rewards.h"
#include "game/pictures_in_progress.h"
#include "game/game_sound.h"
#include "platform/clock.h"
#include "platform/device_files.h"
#include "platform/asset_source.h"
#include "platform/engine.h"
#include "platform/files.h"
#include "platform/resources.h"
#include "platform/storage.h"
#include "ui/base_screen.h"
#include "ui/import_preview.h"
#include "ui/link_preview.h"
#include "ui/move_panel.h"
#include "ui/new_picture.h"
#include "ui/bead_editor.h"
#include "ui/picture_chooser.h"
#include "ui/text_fit.h"
#include "game/played_picture.h"

namespace bq {

namespace {
// The cells of an atlas laid out for thumbnails: squares of `cell` pixels, rows at most 2048 pixels long.
struct AtlasCells {
  // `across` is the number of cells in a row; cells are numbered from the left, row after row, so
  // with across = 6 cell 7 is the second cell of the second row.
  int cell = kThumbPixels, across = 1;
  int X(int at) const { return (at % across) * cell; }
  int Y(int at) const { return (at / across) * cell; }
  // The cell's place as fractions of the atlas, so the atlas must already have its final size. In
  // an atlas of 640 x 320 with cells of 320, cell 1 is (0.5, 0, 0.5, 1). Rectangles made before a
  // new layout are out of date after it.
  Rect Uv(const ImageAtlas& atlas, int at) const {
    const float W = static_cast<float>(atlas.width), H = static_cast<float>(atlas.height);
    return Rect(static_cast<float>(X(at)) / W, static_cast<float>(Y(at)) / H, static_cast<float>(cell) / W,
                static_cast<float>(cell) / H);
  }
};

// Sizes the atlas for this many cells and clears it: transparent until drawn.
AtlasCells LayOutCells(ImageAtlas& atlas, int cells, int cell) {
  AtlasCells out;
  out.cell = std::max(cell, 8);
  // As many cells in a row as fit in 2048 pixels, but no more than there are: 8 cells of 320 go 6
  // across and 2 down, an atlas of 1920 x 640. With no cells at all one empty cell is still laid
  // out, so the width and height that Uv divides by are not zero.
  out.across = std::max(1, std::min(cells, 2048 / out.cell));
  const int down = std::max(1, (cells + out.across - 1) / out.across);
  atlas.width = out.across * out.cell;
  atlas.height = down * out.cell;
  atlas.rgba.assign(static_cast<size_t>(atlas.width) * static_cast<size_t>(atlas.height) * 4, 0);
  return out;
}

// How many cells a picture takes: colour and grey, and a third when some of its beads are filled.
// Counting, laying out and drawing all go by this number; if one of them differed, pictures would
// be drawn into each other's cells.
int CellsOf(const std::vector<int>* part) { return part ? 3 : 2; }

// Draws one picture's thumbnails into the cells from `first` on: in colour, in grey, and with a part
// (its beads in colour, the rest grey) when `part` lists beads.
Thumbnails DrawThumbnails(ImageAtlas& atlas, const AtlasCells& cells, int first, const LevelDefinition& def,
                          const std::vector<int>* part) {
  const int kCell = cells.cell;
  const int side = std::max({def.width, def.height, 1});
  // The longer side fills the cell but for 2 pixels and the shorter one is centred. A picture of
  // 32 x 16 in a cell of 320 has beads of 9.94 pixels, with offX = 1 and offY = 80.5.
  const float bead = static_cast<float>(kCell - 2) / static_cast<float>(side);
  const float offX = (static_cast<float>(kCell) - bead * static_cast<float>(def.width)) / 2;
  const float offY = (static_cast<float>(kCell) - bead * static_cast<float>(def.height)) / 2;
  // Which of the definition's beads are filled: the level numbers its beads group by group, in
  // the definition's order within each group.
  std::vector<char> lit(def.beads.size(), 0);
  if (part) {
    // levelOrder[n] is the place in def.beads of the level's bead n. If four beads have groups 1,
    // 0, 1, 0, the order is 1, 3, 0, 2, so a part of {0, 2} lights beads 1 and 0 of the
    // definition. Numbers outside the picture are passed over.
    std::vector<size_t> levelOrder;
    for (size_t g = 0; g < def.groups.size(); ++g)
      for (size_t i = 0; i < def.beads.size(); ++i)
        if (static_cast<size_t>(def.beads[i].group) == g) levelOrder.push_back(i);
    for (int index : *part)
      if (index >= 0 && static_cast<size_t>(index) < levelOrder.size()) lit[levelOrder[static_cast<size_t>(index)]] = 1;
  }
  Thumbnails t;
  // Variant 0 is in colour, 1 in grey, 2 with the filled beads in colour. `lit` matters only for
  // variant 2, which runs only when there is a part. DrawGalleryCategory works out the same places
  // by the same order, so change both together.
  for (int variant = 0; variant < CellsOf(part); ++variant) {
    const int at = first + variant;
    (variant == 0 ? t.colour : variant == 1 ? t.grey : t.part) = cells.Uv(atlas, at);
    const int x0 = cells.X(at), y0 = cells.Y(at);
    for (size_t bi = 0; bi < def.beads.size(); ++bi) {
      const LevelDefinition::Bead& b = def.beads[bi];
      Color c = def.groups[static_cast<size_t>(b.group)].color;
      if (variant == 1 || (variant == 2 && !lit[bi])) {
        // Unfinished: a light grey of the colour's lightness, so the shape still reads.
        const float l = 0.3f * c.r + 0.59f * c.g + 0.11f * c.b;
        // The ranges keep unfinished beads away from both ends: black becomes (0.22, 0.24, 0.3)
        // and white (0.92, 0.94, 0.96), with a slight blue tint between them.
        c = Color{0.22f + 0.7f * l, 0.24f + 0.7f * l, 0.3f + 0.66f * l, 1};
      }
      const float cx = offX + (static_cast<float>(b.column) + 0.5f) * bead;
      const float cy = offY + (static_cast<float>(b.row) + 0.5f) * bead;
      const float r = bead * 0.5f;
      // The disc's square, cut to this cell so that rounding cannot put a pixel into the
      // neighbouring thumbnail.
      const int xa = std::max(0, static_cast<int>(cx - r)), xb = std::min(kCell - 1, static_cast<int>(cx + r));
      const int ya = std::max(0, static_cast<int>(cy - r)), yb = std::min(kCell - 1, static_cast<int>(cy + r));
      for (int y = ya; y <= yb; ++y)
        for (int x = xa; x <= xb; ++x) {
          // A disc with a soft rim; small beads come out as squares.
          const float d = std::hypot(static_cast<float>(x) + 0.5f - cx, static_cast<float>(y) + 0.5f - cy);
          // Under 3 pixels a soft rim would take up most of the disc, so the bead covers its whole
          // square.
          const float cover = bead < 3 ? 1.0f : std::clamp(r - d + 0.5f, 0.0f, 1.0f);
          if (cover <= 0) continue;
          unsigned char* px = &atlas.rgba[(static_cast<size_t>(y0 + y) * static_cast<size_t>(atlas.width) +
                                           static_cast<size_t>(x0 + x)) * 4];
          const unsigned char a = static_cast<unsigned char>(std::lround(cover * 255));
          // Where the rims of two beads meet, the more opaque pixel stays, so a bead drawn later
          // does not thin the edge of its neighbour. This counts on the cells having been cleared
          // to transparent by LayOutCells.
          if (a < px[3]) continue;
          px[0] = static_cast<unsigned char>(std::lround(Mathf::Clamp01(c.r) * 255));
          px[1] = static_cast<unsigned char>(std::lround(Mathf::Clamp01(c.g) * 255));
          px[2] = static_cast<unsigned char>(std::lround(Mathf::Clamp01(c.b) * 255));
          // The colour is written at full strength and the coverage goes into alpha only, so the
          // rim blends with whatever lies behind the thumbnail.
          px[3] = a;
        }
    }
  }
  // With nothing filled the part is the grey picture, so a caller can show `part` without asking
  // whether there is one.
  if (!part) t.part = t.grey;
  return t;
}
}  // namespace

// For callers that need no progress: the empty list of parts gives each picture two cells, and
// only the colour and grey places are passed on.
std::vector<std::pair<Rect, Rect>> FillThumbnails(ImageAtlas& atlas, const std::vector<LevelDefinition>& pictures,
                                                  int cell) {
  std::vector<std::pair<Rect, Rect>> uvs;
  for (const Thumbnails& t : FillThumbnails(atlas, pictures, {}, cell)) uvs.emplace_back(t.colour, t.grey);
  return uvs;
}

std::vector<Thumbnails> FillThumbnails(ImageAtlas& atlas, const std::vector<LevelDefinition>& pictures,
                                       const std::vector<std::vector<int>>& parts, int cell) {
  // `parts` runs beside `pictures` but may be shorter; a missing or empty list both mean that
  // nothing is filled.
  auto partOf = [&](size_t p) -> const std::vector<int>* {
    return p < parts.size() && !parts[p].empty() ? &parts[p] : nullptr;
  };
  int count = 0;
  // All cells are counted before the first is drawn, because the layout fixes the atlas size and
  // the places depend on it. Laying out also clears the atlas, so places returned by an earlier
  // call on the same atlas no longer hold.
  for (size_t p = 0; p < pictures.size(); ++p) count += CellsOf(partOf(p));
  const AtlasCells cells = LayOutCells(atlas, count, cell);
  std::vector<Thumbnails> uvs;
  int next = 0;
  for (size_t p = 0; p < pictures.size(); ++p) {
    uvs.push_back(DrawThumbnails(atlas, cells, next, pictures[p], partOf(p)));
    next += CellsOf(partOf(p));
  }
  // Told once, after the last picture is drawn, so the atlas is not handed on half done.
  atlas.ReplacedWhole();
  return uvs;
}

namespace {
std::string Upper(std::string s) {
  // The cast to unsigned char is needed: toupper is undefined for a negative char, which bytes
  // above 127 can be.
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// Level definitions read once per engine, by file (a name among the engine's assets, or with
// `storage` in the data folder): the library does not change while the game runs.
const LevelDefinition* ReadLevel(const std::string& file, Storage* storage) {
  // A file that does not read or parse is kept as an empty entry, so a broken library file is
  // tried once and not at each drawing. The pointer returned leads into this map: adding other
  // files does not move it, but reading the same file of the data folder again replaces what it
  // points to, so copy the definition if it must last.
  struct Cache {
    std::map<std::string, std::optional<LevelDefinition>> defs;
  };
  Cache& cache = Engine::current().Store<Cache>();
  // The prefix keeps apart a library file and a player's file that happen to have the same name.
  const std::string key = (storage ? "data:" : "assets:") + file;
  // The player's own pictures may change between openings: those are read again each time.
  if (auto it = cache.defs.find(key); it != cache.defs.end() && !storage) return it->second ? &*it->second : nullptr;
  std::string text, why;
  std::optional<LevelDefinition> def;
  FileResult r = storage ? storage->Read(file, text, kMaxLevelFileBytes)
                         : Engine::current().assetSource().Read(file, text, kMaxLevelFileBytes);
  LevelDefinition d;
  if (r && ParseLevel(text, file, d, why)) def = std::move(d);
  // Replaces the earlier entry even when this read failed, so a picture deleted from the data
  // folder does not live on in the cache.
  auto& slot = cache.defs[key] = std::move(def);
  return slot ? &*slot : nullptr;
}
}  // namespace

namespace {
double BestTime(const GalleryRecord& record, const std::string& path) {
  auto it = record.finished.find(path);
  // 0 stands for a picture with no finish on record.
  return it == record.finished.end() ? 0 : it->second.bestTime;
}
}  // namespace

namespace {
// The levels of the last listing, by item path, for drawing a category's thumbnails when it shows:
// the library's are read then (the index has what the listing shows), the player's own now.
struct Listed {
  std::map<std::string, std::string> files;        // a library picture's level file among the assets
  std::map<std::string, LevelDefinition> own;      // the player's own pictures, as read for the listing
  std::map<std::string, std::vector<int>> parts;  // the beads filled of each picture begun
};
// Filled by GalleryCategories and read by the two drawing functions. It is kept in the engine's
// store, so each engine has a listing of its own.
Listed& LastListing() { return Engine::current().Store<Listed>(); }
}  // namespace

// The tabs come in a fixed order: the library's categories, then YOURS, then IN PROGRESS when
// there is something in it. Each call builds the list anew from the records and replaces the last
// listing. No pixel is drawn here, and the places of the thumbnails stay unset until
// DrawGalleryCategory fills them in.
std::vector<GalleryCategory> GalleryCategories() {
  const Library& lib = LibraryAsset();
  const GalleryRecord& record = PlayerGallery();
  const std::vector<PictureInProgress> begun = PicturesInProgress();
  std::map<std::string, const PictureInProgress*> begunByPath;
  // The map points into `begun`, which must stay unchanged while the map is in use. Should a path
  // come up twice, emplace keeps the first record.
  for (const PictureInProgress& p : begun) begunByPath.emplace(p.path, &p);
  std::vector<GalleryCategory> out;
  Listed& listed = LastListing();
  // Emptied first, so pictures deleted or progress finished since the last listing leave nothing
  // behind.
  listed.files.clear();
  listed.own.clear();
  listed.parts.clear();
  // Makes one entry and, for a picture begun, also notes its filled beads in the listing; the
  // drawing finds them there by path.
  auto item = [&](const std::string& path, const std::string& title, int beads, PictureSize size) {
    GalleryItem it;
    it.path = path;
    it.title = title;
    it.finished = record.IsFinished(path);
    it.bestTime = BestTime(record, path);
    it.size = size;
    it.beads = beads;
    auto b = begunByPath.find(path);
    // A record kept for another version of the picture (more beads than it has) marks nothing.
    if (b != begunByPath.end() && b->second->beads == it.beads) {
      it.begun = true;
      it.share = b->second->share();
      listed.parts[path] = b->second->filled;
    }
    return it;
  };
  for (const std::string& name : lib.categories) {
    GalleryCategory cat;
    cat.title = Upper(name);
    // Its files are read when its thumbnails are drawn: opening the gallery reads none. One that
    // does not read shows no thumbnail, and a tap on it says why (the bot's test over the library
    // finds it first).
    for (const LibraryPicture* p : lib.In(name)) {
      // Keyed by the item's path, the same key the drawing looks up later; the value is the file
      // among the assets.
      listed.files[p->path()] = std::string(kLibraryFolder) + "/" + p->category + "/" + p->name + ".txt";
      cat.items.push_back(item(p->path(), AsTitle(p->title), p->beads, p->size));
    }
    out.push_back(std::move(cat));
  }
  GalleryCategory own;
  own.title = "YOURS";
  own.emptyText = Engine::current().photoPicker() ? "no pictures of your own yet: NEW makes one of a photo"
                                                  : "no pictures of your own yet: bramblequay import PICTURE";
  own.own = true;
  for (const std::string& name : ImportedLevelNames()) {
    const LevelDefinition* def =
        ReadLevel(std::string(kImportedLevelsFolder) + "/" + name + ".txt", &Engine::current().storage());
    // A file of the player's that does not read or parse is left out of the tab without stopping
    // the others.
    if (!def) continue;
    const std::string path = std::string(kImportedFolder) + "/" + name;
    // A copy, because the definition `def` points to is replaced the next time the same file is
    // read.
    listed.own[path] = *def;
    own.items.push_back(item(path, AsTitle(name), static_cast<int>(def->beads.size()),
                             PictureSizeOf(static_cast<int>(def->beads.size()))));
  }
  out.push_back(std::move(own));
  // Last, while there are some, so the tabs keep their places whether or not one is begun.
  GalleryCategory going;
  going.title = "IN PROGRESS";
  // The outer loop runs over the records, so the tab keeps their order and not that of the
  // categories. The new tab is not yet in `out`, so it cannot list its own entries. Records whose
  // picture is gone, or has another number of beads, find no begun item and drop out.
  for (const PictureInProgress& p : begun)
    for (const GalleryCategory& c : out)
      for (const GalleryItem& it : c.items)
        if (it.path == p.path && it.begun) going.items.push_back(it);
  if (!going.items.empty()) {
    going.status = std::to_string(going.items.size()) + (going.items.size() == 1 ? " picture" : " pictures") +
                   " begun, the last played first";
    out.push_back(std::move(going));
  }
  return out;
}

namespace {
// The category whose thumbnails the atlas holds, and those still to draw.
struct Drawn {
  // One line for each picture with its path and the number of beads filled, joined in the order
  // shown; DrawGalleryCategory compares it to decide on a new layout.
  std::string key;
  std::vector<Thumbnails> uvs;
  AtlasCells cells;
  struct Picture {
    // The path and not a pointer to the definition, because the listing it would point into is
    // emptied and filled again by GalleryCategories.
    std::string path;
    std::vector<int> part;
    int first = 0;  // its first cell
  };
  std::vector<Picture> pictures;
  size_t next = 0;  // the first not drawn yet
};
Drawn& DrawnCategory() { return Engine::current().Store<Drawn>(); }
}  // namespace

void DrawGalleryCategory(GalleryCategory& category) {
  // Laid out again only when another category shows, or its pictures or their progress changed:
  // BACK and PICTURES again cost nothing.
  Drawn& drawn = DrawnCategory();
  const Listed& listed = LastListing();
  std::string key;
  std::vector<Drawn::Picture> pictures;
  int cells = 0;
  for (const GalleryItem& item : category.items) {
    auto part = listed.parts.find(item.path);
    // `cells` is still the sum of the pictures before this one, which makes it this picture's
    // first cell: after pictures with 2 and 3 cells, the third starts at cell 5.
    Drawn::Picture p{item.path, part == listed.parts.end() ? std::vector<int>{} : part->second, cells};
    key += item.path + ":" + std::to_string(p.part.size()) + "\n";
    cells += CellsOf(p.part.empty() ? nullptr : &p.part);
    pictures.push_back(std::move(p));
  }
  ImageAtlas& atlas = Atlases::Get(kGalleryAtlas);
  // A width of 0 means the atlas has not been laid out yet, whatever the key says. When the key
  // matches, `next` is left alone, so a drawing broken off by closing the gallery goes on where it
  // stopped.
  if (key != drawn.key || atlas.width == 0) {
    // The layout now, every cell transparent; the pictures a few at a time after (DrawMoreThumbnails).
    drawn.cells = LayOutCells(atlas, cells, kThumbPixels);
    atlas.ReplacedWhole();
    drawn.uvs.clear();
    for (const Drawn::Picture& p : pictures) {
      // The places are known from the layout alone, so they can be given out before a pixel is
      // drawn; until then the cells show as transparent.
      Thumbnails t;
      t.colour = drawn.cells.Uv(atlas, p.first);
      t.grey = drawn.cells.Uv(atlas, p.first + 1);
      t.part = p.part.empty() ? t.grey : drawn.cells.Uv(atlas, p.first + 2);
      drawn.uvs.push_back(t);
    }
    drawn.pictures = std::move(pictures);
    drawn.next = 0;
    drawn.key = key;
  }
  // Done on each call, also when nothing was laid out again, because the category may come from a
  // new listing whose places are still unset.
  for (size_t i = 0; i < category.items.size() && i < drawn.uvs.size(); ++i) {
    category.items[i].colourUv = drawn.uvs[i].colour;
    category.items[i].greyUv = drawn.uvs[i].grey;
    category.items[i].partUv = drawn.uvs[i].part;
  }
}

// Draws up to `most` of the pictures still waiting and tells whether the category is complete.
// Meant to be called again until it returns true; once it has, further calls draw nothing and
// return true at once.
bool DrawMoreThumbnails(int most) {
  Drawn& drawn = DrawnCategory();
  ImageAtlas& atlas = Atlases::Get(kGalleryAtlas);
  const Listed& listed = LastListing();
  // The band of pixel rows touched by this call. It starts upside down, so when nothing is drawn
  // top stays at or below bottom's far side and no change is reported.
  int top = atlas.height, bottom = 0;
  for (int n = 0; n < most && drawn.next < drawn.pictures.size(); ++n) {
    const Drawn::Picture& p = drawn.pictures[drawn.next++];
    const LevelDefinition* def = nullptr;
    // The player's own pictures are already in memory from the listing; a library picture is read
    // now, the first time it is needed.
    if (auto own = listed.own.find(p.path); own != listed.own.end()) def = &own->second;
    else if (auto file = listed.files.find(p.path); file != listed.files.end()) def = ReadLevel(file->second, nullptr);
    // A picture without a definition still counts towards `most` and is not tried again for this
    // layout; its cells stay transparent.
    if (!def) continue;
    DrawThumbnails(atlas, drawn.cells, p.first, *def, p.part.empty() ? nullptr : &p.part);
    top = std::min(top, drawn.cells.Y(p.first));
    // A picture's cells can run on into the next row, so the band ends with its last cell. With
    // cells of 100 pixels, 20 across, a picture of three cells that starts at cell 19 touches rows
    // 0 to 200.
    bottom = std::max(bottom, drawn.cells.Y(p.first + CellsOf(p.part.empty() ? nullptr : &p.part) - 1) + drawn.cells.cell);
  }
  if (top < bottom) atlas.Changed(top, bottom);
  return drawn.next >= drawn.pictures.size();
}

namespace {
GameObject& Element(const char* name, Transform& parent, Vector2 anchorMin, Vector2 anchorMax, Vector2 pivot,
                    Vector2 pos, Vector2 size) {
  return UiElement(name, parent, anchorMin, anchorMax, pivot, pos, size);
}

GameObject& Element(const char* name, Transform& parent, const UiLayout::Frame& frame) {
  return Element(name, parent, frame.anchorMin, frame.anchorMax, frame.pivot, frame.pos, frame.size);
}

GameObject& Element(const char* name, Transform& parent, const UiLayout::Place& place) {
  return Element(name, parent, place.anchor, place.anchor, UiLayout::kCentre, place.pos, place.size);
}

Text& Label(Transform& parent, const char* name, Vector2 pos, Vector2 size, const std::string& text, float fontSize,
            Vector2 anchor = {0.5f, 0.5f}) {
  Text& t = Element(name, parent, anchor, anchor, {0.5f, 0.5f}, pos, size).AddComponent<Text>();
  t.text = text;
  t.fontSize = fontSize;
  t.color = Legibility::kText;
  // Text takes no presses, so a tap on a button's label reaches the button.
  t.raycastTarget = false;
  return t;
}

Button& Pill(Transform& parent, const char* name, Vector2 anchor, Vector2 pos, Vector2 size, Color color,
             const std::string& text, float fontSize) {
  GameObject& g = Element(name, parent, anchor, anchor, {0.5f, 0.5f}, pos, size);
  Image& img = g.AddComponent<Image>();
  img.sprite = "rounded";
  img.color = color;
  Button& b = g.AddComponent<Button>();
  b.onClick.AddListener([] { GameSound::Tap(); });
  // The label is a child named "Text", and callers find it again by that name. Empty text makes
  // none, for the cards that add several labels themselves.
  if (!text.empty()) Label(g.transform(), "Text", {0, 0}, size, text, fontSize);
  return b;
}

Text& Label(Transform& parent, const char* name, const UiLayout::TextPlace& place, const std::string& text) {
  return Label(parent, name, place.pos, place.size, text, place.fontSize, place.anchor);
}

Button& Pill(Transform& parent, const char* name, const UiLayout::TextPlace& place, Color color, const std::string& text) {
  return Pill(parent, name, place.anchor, place.pos, place.size, color, text, place.fontSize);
}

// The menu's picture of the day: its thumbnail, its name and the streak; a tap plays it.
// CONTINUE beside TAP TO PLAY: the picture last left half-way, with its share done; a tap plays
// it. Hidden while nothing is begun.
class ContinueCard : public Behaviour {
 public:
  Ref<Text> whatTxt;
  // Empty until Start has found a picture, and Play does nothing while it is empty.
  std::string path;

  void Start() override {
    // Takes the first record whose picture is still there: in the library, or as a file in the
    // player's folder. Finding the file does not prove that it reads; Play finds that out.
    for (const PictureInProgress& p : PicturesInProgress()) {
      // Only one that still builds: a picture removed since keeps its record for nothing.
      const LibraryPicture* lib = LibraryAsset().Find(p.path);
      const std::string imported = std::string(kImportedFolder) + "/";
      if (!lib && !(p.path.starts_with(imported) && engine().storage().Exists(std::string(kImportedLevelsFolder) + "/" +
                                                                               p.path.substr(imported.size()) + ".txt")))
        continue;
      path = p.path;
      std::string title = PictureTitle(p.path);
      // Cut at a word to fit beside the share.
      if (title.size() > 12) {
        // Looks for the last space among the first 12 characters. "Hummingbird Nest" is cut at 11
        // to "Hummingbird..."; "A Watermelon Slice" has its only space there at 1, too early to
        // leave a useful name, so 10 characters stay: "A Watermel...".
        size_t cut = title.rfind(' ', 11);
        title.resize(cut == std::string::npos || cut < 5 ? 10 : cut);
        title += "...";
      }
      // The share is cut down and not rounded, so 99.6 shows as 99% and a picture with beads left
      // is not called 100%.
      if (whatTxt) whatTxt->text = title + " " + std::to_string(static_cast<int>(p.share() * 100)) + "%";
      return;
    }
    gameObject().SetActive(false);
  }
  void Play() {
    if (path.empty()) return;
    std::string why;
    // Loaded as a trial while the menu is still up: a picture that does not load puts its reason
    // on the card instead of leaving the player in a scene without it. The trial copy is let go
    // again before the scene changes.
    if (!Resources::Load(path, why)) {
      if (whatTxt) whatTxt->text = why;
      return;
    }
    Resources::Unload(path);
    PlayedPicture::Current().chosen = path;
    SceneManager::LoadScene("Main");
  }
};

class DailyCard : public Behaviour {
 public:
  Ref<Image> thumb;
  Ref<Text> nameTxt, streakTxt;
  std::string path;

  void Start() override {
    // The day is taken once, when the card starts. A menu left open past midnight goes on showing,
    // and playing, the picture it named.
    const int64_t today = DayNumber(engine().clock().UnixMillis());
    const LibraryPicture* daily = PictureOfTheDay(LibraryAsset(), today);
    if (!daily) return gameObject().SetActive(false);
    path = daily->path();
    const GalleryRecord& record = PlayerGallery();
    const bool done = record.dailyDays.count(today) > 0;
    // Its own small atlas: the menu shows at every start, and drawing the whole gallery would slow it.
    const LevelDefinition* def =
        ReadLevel(std::string(kLibraryFolder) + "/" + daily->category + "/" + daily->name + ".txt", nullptr);
    if (def && thumb) {
      const auto uv = FillThumbnails(Atlases::Get(kDailyAtlas), {*def}).front();
      // In colour from the start: the card invites, and a grey picture does not.
      thumb->uvRect = uv.first;
    }
    if (nameTxt) nameTxt->text = (done ? "DONE TODAY: " : "TODAY: ") + daily->title;
    if (streakTxt) streakTxt->text = StreakLine(record, today);
  }
  void Play() {
    if (path.empty()) return;
    std::string why;
    // The same trial load as on the continue card, with the reason shown in place of the name.
    if (!Resources::Load(path, why)) {
      if (nameTxt) nameTxt->text = why;
      return;
    }
    Resources::Unload(path);
    PlayedPicture::Current().chosen = path;
    SceneManager::LoadScene("Main");
  }
};
}  // namespace

namespace {

// A panel over the whole menu under the top bar, opaque, named `name`: its behaviour on the menu's
// object (which stays active while the panel is closed) and the panel among the menu's overlays.
template <class Panel>
Panel& OverlayPanel(MenuPanel& menu, Transform& menuPanel, const char* name) {
  // `Panel` has to be a behaviour with a member `panel`. The panel is left switched on, so each
  // caller hides it after adding its contents.
  GameObject& panel = Element(name, menuPanel, UiLayout::kOverlay);
  panel.AddComponent<Image>().color = Color::FromBytes(34, 40, 60);
  Panel& behaviour = menuPanel.gameObject().AddComponent<Panel>();
  behaviour.panel = &panel;
  menu.overlays.emplace_back(&panel);
  return behaviour;
}

// The panel works in two steps: planRestore shows what a backup would change, and restore carries
// it out after RESTORE NOW. The backup travels between them as plain bytes, so each step decodes
// it for itself.
void BuildMovePanel(MenuPanel& menu, Transform& menuPanel, Transform& galleryFoot) {
  namespace At = UiLayout::Move;
  const Color button = Color::FromBytes(70, 96, 160);
  MovePanel& move = OverlayPanel<MovePanel>(menu, menuPanel, "MovePanel");
  GameObject& panel = *move.panel;
  Label(panel.transform(), "Title", At::kTitle, "MOVE");
  move.infoTxt = &Label(panel.transform(), "Info", At::kInfo, "");
  Ref<MovePanel> self = &move;
  Pill(panel.transform(), "MoveOut", At::kMoveOut, button, "MOVE TO ANOTHER DEVICE").onClick.AddListener([self] {
    if (self) self->Move();
  });
  Pill(panel.transform(), "MoveIn", At::kMoveIn, button, "RESTORE").onClick.AddListener([self] {
    if (self) self->Restore();
  });
  Button& confirm = Pill(panel.transform(), "ConfirmRestore", At::kConfirm, Legibility::kNextButton, "RESTORE NOW");
  confirm.onClick.AddListener([self] {
    if (self) self->Confirm();
  });
  move.confirmButton = &confirm.gameObject();
  Pill(panel.transform(), "CloseMove", At::kBack, Color::FromBytes(96, 110, 128), "BACK").onClick.AddListener([self] {
    if (self) self->Close();
  });
  panel.SetActive(false);
  Pill(galleryFoot, "MoveButton", UiLayout::Gallery::kMove, button, "MOVE").onClick.AddListener([self] {
    if (self) self->Open();
  });

  move.makeBackup = [](std::string& name, std::string& bytes, std::string& why) {
    Backup backup;
    if (!CollectBackup(backup, why)) return false;
    bytes = EncodeBackup(backup, why);
    name = "bramblequay-" + DayDate(DayNumber(Engine::current().clock().UnixMillis())) + ".backup";
    // EncodeBackup reports trouble only through `why`, so an empty `why` is what counts as
    // success; pass it in empty.
    return why.empty();
  };
  // Decodes and plans but writes nothing, so the player can still turn back after reading the list
  // of changes.
  move.planRestore = [](const std::string& bytes, std::vector<std::string>& changes, std::string& why) {
    Backup backup;
    RestorePlan plan;
    if (!DecodeBackup(bytes, backup, why) || !PlanRestore(backup, plan, why)) return false;
    changes = plan.changes;
    return true;
  };
  // Plans again instead of keeping the plan shown earlier, so the merge is made against the data
  // folder as it is at this moment. The chain stops at the first step that fails, and ApplyRestore
  // is reached only with a complete plan.
  move.restore = [](const std::string& bytes, std::string& why) {
    Backup backup;
    RestorePlan plan;
    return DecodeBackup(bytes, backup, why) && PlanRestore(backup, plan, why) && ApplyRestore(plan, why);
  };
}

}  // namespace

namespace {
// NEW PICTURE's choice, over the gallery and the editor: the draft, a photo, a blank grid.
NewPicture& BuildNewPicture(MenuPanel& menu, Transform& menuPanel, Ref<PictureChooser> chooser) {
  namespace At = UiLayout::Gallery;
  const Color button = Color::FromBytes(70, 96, 160);
  NewPicture& choice = OverlayPanel<NewPicture>(menu, menuPanel, "NewPicture");
  GameObject& panel = *choice.panel;
  Label(panel.transform(), "Title", At::kChoiceTitle, "NEW PICTURE");
  choice.infoTxt = &Label(panel.transform(), "Info", At::kChoiceInfo, "");
  // The buttons below are all built at {0, 0}; their stacking is left to the behaviour, which gets
  // the top and the pitch here.
  choice.stackTop = At::kChoiceTop, choice.stackPitch = At::kChoicePitch;
  Ref<NewPicture> self = &choice;
  // Takes a member function of NewPicture, so each choice is one line; the listener copies both
  // the Ref and the member pointer, since `stacked` itself ends with this function.
  auto stacked = [&](const char* name, Color color, const char* text, void (NewPicture::*act)()) {
    Button& b = Pill(panel.transform(), name, UiLayout::kCentre, {0, 0}, At::kChoiceButton, color, text, At::kChoiceFont);
    b.onClick.AddListener([self, act] {
      if (self) ((*self).*act)();
    });
    return &b.gameObject();
  };
  choice.draftButton = stacked("DraftChoice", Legibility::kNextButton, "YOUR DRAFT", &NewPicture::Draft);
  choice.photoButton = stacked("PhotoChoice", button, "FROM A PHOTO", &NewPicture::Photo);
  choice.blankButton = stacked("BlankChoice", button, "BLANK GRID", &NewPicture::Blank);
  // Relies on Pill naming its label "Text"; another name there breaks this lookup and the one for
  // SHARE.
  choice.blankTxt = choice.blankButton->transform().Find("Text")->gameObject().GetComponent<Text>();
  choice.cancelButton = stacked("CancelChoice", Color::FromBytes(96, 110, 128), "CANCEL", &NewPicture::Close);
  panel.SetActive(false);
  // Set only where the engine has a photo picker; elsewhere the function stays empty, which is how
  // the panel can tell that photos are not on offer.
  if (Engine::current().photoPicker())
    choice.photo = [chooser] {
      if (chooser) chooser->New();
    };
  Ref<BeadEditor> editor = menuPanel.gameObject().GetComponent<BeadEditor>();
  choice.blank = [editor] {
    if (editor) editor->OpenBlank();
  };
  choice.draft = [editor] {
    if (editor) editor->Open();
  };
  choice.draftWaiting = [] { return BeadEditor::HasDraft(); };
  return choice;
}
}  // namespace

// Needs menu.chooser to be set already where there is one, because the chooser's messages and its
// button are tied to the gallery here. The panels made later in this function are later children
// of the menu and so lie over the gallery.
void BuildGalleryContent(MenuPanel& menu, Transform& menuPanel, Transform& footer, float y) {
  const Color button = Color::FromBytes(70, 96, 160);
  namespace At = UiLayout::Gallery;
  // The panel: over everything of the menu, last among its children.
  GameObject& panel = Element("Gallery", menuPanel, UiLayout::kOverlay);
  Image& back = panel.AddComponent<Image>();
  back.color = Color::FromBytes(34, 40, 60);  // opaque: the level behind does not show
  Gallery& gallery = menuPanel.gameObject().AddComponent<Gallery>();
  gallery.panel = &panel;
  gallery.atlasSprite = ImageAtlas::Sprite(kGalleryAtlas);
  // The gallery's three calls: the listing, the layout of the category shown, and then
  // kThumbnailsPerFrame pictures at a time, so that a large category does not hold up a frame.
  gallery.listCategories = GalleryCategories;
  gallery.drawCategory = DrawGalleryCategory;
  gallery.drawMore = [] { return DrawMoreThumbnails(kThumbnailsPerFrame); };
  GameObject& view = Element("Grid", panel.transform(), At::kGrid);
  gallery.viewport = view.GetComponent<RectTransform>();
  GameObject& header = Element("Header", panel.transform(), At::kHeader);
  header.AddComponent<Image>().color = Color::FromBytes(30, 36, 54);
  Label(header.transform(), "Title", At::kTitle, "PICTURES");
  GameObject& tabs = Element("Tabs", header.transform(), At::kTabs);
  gallery.tabRow = tabs.GetComponent<RectTransform>();
  gallery.sizeRow = Element("Sizes", header.transform(), At::kSizes).GetComponent<RectTransform>();
  GameObject& foot = Element("Footer", panel.transform(), At::kFooter);
  foot.AddComponent<Image>().color = Color::FromBytes(30, 36, 54);
  gallery.statusTxt = &Label(foot.transform(), "Status", At::kStatus, "");
  // The library's licence, where its pictures are shown (assets/Library/NOTICE has it whole).
  Text& credit = Label(foot.transform(), "Credit", At::kCredit, kLibraryCredit);
  credit.color = Color::FromBytes(170, 178, 196);
  Ref<Gallery> g = &gallery;
  Button& closeButton = Pill(foot.transform(), "CloseGallery", At::kBack, Color::FromBytes(96, 110, 128), "BACK");
  closeButton.onClick.AddListener([g] {
    if (g) g->Close();
  });
  gallery.backButton = &closeButton.gameObject();
  // The player's own tab: NEW PICTURE (a photo through the chooser that takes it in, a blank
  // grid or the draft in the editor), and the question before a delete.
  Ref<PictureChooser> chooser = menu.chooser;
  // On two lines, each centred.
  Button& newButton = Pill(foot.transform(), "NewInGallery", At::kNew, button,
                           TwoLines("NEW PICTURE", At::kNew.size.x - 40, At::kNew.fontSize));
  gallery.newButton = &newButton.gameObject();
  // SHARE at the top: the next picture tapped goes on as a link.
  Button& shareButton = Pill(header.transform(), "ShareInGallery", At::kShare, button, "SHARE");
  shareButton.onClick.AddListener([g] {
    if (g) g->ChooseToShare();
  });
  gallery.shareButton = &shareButton.gameObject();
  gallery.shareTxt = shareButton.transform().Find("Text")->gameObject().GetComponent<Text>();
  gallery.linkOf = [](const std::string& path, const std::string& address, std::string& link, std::string& why) {
    return LinkOfPicture(path, address, link, why);
  };
  // Hidden until the gallery shows it, like NEW PICTURE and the question before a delete further
  // down.
  shareButton.gameObject().SetActive(false);
  if (menu.chooser)
    menu.chooser->sayElsewhere = [g](const std::string& line) {
      // The answer tells the chooser whether the line was taken: false while the gallery is
      // closed, so the chooser can show it in its own place.
      if (!g || !g->isOpen()) return false;
      g->Say(line);
      return true;
    };
  GameObject& confirm = Element("Confirm", foot.transform(), UiLayout::kOverlay);
  gallery.confirmRow = &confirm;
  gallery.confirmTxt = &Label(confirm.transform(), "Question", At::kConfirm, "");
  Pill(confirm.transform(), "ConfirmDelete", At::kYes, Legibility::kRetryButton, "YES").onClick.AddListener([g] {
    if (g) g->ConfirmDelete(true);
  });
  Pill(confirm.transform(), "KeepPicture", At::kNo, Color::FromBytes(96, 110, 128), "NO").onClick.AddListener([g] {
    if (g) g->ConfirmDelete(false);
  });
  confirm.SetActive(false);
  gallery.newButton->SetActive(false);
  gallery.deletePicture = [](const std::string& path, std::string& why) {
    const std::string prefix = std::string(kImportedFolder) + "/";
    const std::string name = path.rfind(prefix, 0) == 0 ? path.substr(prefix.size()) : std::string();
    // Only a plain level name of the player's own folder: nothing else is ever removed.
    const std::vector<std::string> own = ImportedLevelNames();
    // The name must be one of those listed at this moment. A path from the library, or one that
    // leads out of the folder, matches none of them and is refused before Remove is called.
    if (std::find(own.begin(), own.end(), name) == own.end()) {
      why = "not a picture of your own";
      return false;
    }
    const FileResult r = Engine::current().storage().Remove(std::string(kImportedLevelsFolder) + "/" + name + ".txt");
    if (!r) {
      why = "cannot delete " + name + ": " + Files::Reason(r);
      return false;
    }
    return true;
  };
  panel.SetActive(false);
  menu.overlays.emplace_back(&panel);
  // Where the device can hand files out and in (a browser), MOVE carries the player's progress.
  if (DeviceFiles* files = Engine::current().deviceFiles(); files && files->HandsFiles())
    BuildMovePanel(menu, menuPanel, foot.transform());
  // The editor over the gallery, and NEW PICTURE's choice over both.
  BuildBeadEditor(menu, menuPanel, gallery);
  // After BuildBeadEditor, and it has to stay so: BuildNewPicture looks the editor up on the
  // menu's object, and without it BLANK GRID and YOUR DRAFT would do nothing.
  NewPicture& choice = BuildNewPicture(menu, menuPanel, chooser);
  Ref<NewPicture> c = &choice;
  newButton.onClick.AddListener([c] {
    if (c) c->Open();
  });
  // The gallery can open the same choice by itself, without the button in its footer.
  gallery.makeNew = [c] {
    if (c) c->Open();
  };
  // YOUR PICTURES on the menu opens this tab; with none yet, how to make one too.
  if (menu.chooser && menu.chooser->openButton)
    if (auto* open = menu.chooser->openButton->GetComponent<Button>())
      open->onClick.AddListener([g, c] {
        if (!g) return;
        g->OpenYours();
        // Tested after OpenYours, so it looks at what the gallery holds once the tab is open. The
        // choice opens on top only when the player's tab has no pictures.
        const auto& cats = g->categories();
        const bool none = std::none_of(cats.begin(), cats.end(), [](const GalleryCategory& k) { return k.own && !k.items.empty(); });
        if (none && c) c->Open();
      });

  // The footer's row: PICTURES, and the picture of the day beside it.
  Pill(footer, "GalleryButton", UiLayout::kCentre, {At::kButtonX, y}, At::kButtonSize, button, "PICTURES",
       At::kButtonFont)
      .onClick.AddListener([g] {
        if (g) g->Open();
      });
  // Empty text, so Pill adds no label; the card has a name and a streak line of its own, and its
  // thumbnail lets presses through to the button.
  Button& card = Pill(footer, "DailyButton", UiLayout::kCentre, {UiLayout::Daily::kCardX, y}, UiLayout::Daily::kCardSize,
                      Color::FromBytes(120, 80, 150), "", 0);
  DailyCard& daily = card.gameObject().AddComponent<DailyCard>();
  Image& thumb = Element("Thumb", card.transform(), UiLayout::Daily::kThumb).AddComponent<Image>();
  thumb.sprite = ImageAtlas::Sprite(kDailyAtlas);
  thumb.raycastTarget = false;
  daily.thumb = &thumb;
  daily.nameTxt = &Label(card.transform(), "Name", UiLayout::Daily::kName, "");
  daily.streakTxt = &Label(card.transform(), "Streak", UiLayout::Daily::kStreak, "");
  Ref<DailyCard> d = &daily;
  card.onClick.AddListener([d] {
    if (d) d->Play();
  });

  namespace Go = UiLayout::Continue;
  Button& go = Pill(footer, "ContinueButton", Go::kButton, Legibility::kNextButton, "");
  Label(go.transform(), "Text", Go::kTitle, "CONTINUE");
  ContinueCard& goOn = go.gameObject().AddComponent<ContinueCard>();
  goOn.whatTxt = &Label(go.transform(), "What", Go::kWhat, "");
  Ref<ContinueCard> going = &goOn;
  go.onClick.AddListener([going] {
    if (going) going->Play();
  });
}

}  // namespace bq

namespace bq {

// Wires the preview of a photo: `preview` draws the picture it would make, `fit` measures how it
// would play, and `make` keeps it as a level. Each runs the import from the photo with the width
// and colours given, so none depends on the result of another.
void BuildImportPreview(MenuPanel& menu, Transform& menuPanel, PictureChooser& chooser) {
  namespace At = UiLayout::Preview;
  const Color button = Color::FromBytes(70, 96, 160);
  ImportPreview& preview = OverlayPanel<ImportPreview>(menu, menuPanel, "ImportPreview");
  GameObject& panel = *preview.panel;
  Label(panel.transform(), "Title", At::kTitle, "NEW PICTURE");
  Image& picture = Element("Preview", panel.transform(), At::kPicture).AddComponent<Image>();
  picture.sprite = ImageAtlas::Sprite(kPreviewAtlas);
  picture.raycastTarget = false;
  preview.picture = &picture;
  preview.infoTxt = &Label(panel.transform(), "Info", At::kInfo, "");
  preview.fewBeads = kFewImportedBeads;
  preview.fewBeadsTxt = &Label(panel.transform(), "FewBeads", At::kFewBeads, "");
  preview.smallDigitsTxt = &Label(panel.transform(), "SmallDigits", At::kSmallDigits, "");
  preview.fewBeadsTxt->color = preview.smallDigitsTxt->color = Color::FromBytes(255, 200, 90);
  Ref<ImportPreview> self = &preview;
  const char* sizes[] = {"SMALL", "MEDIUM", "LARGE"};
  const char* names[] = {"SmallPicture", "MediumPicture", "LargePicture"};
  // The index runs through both name lists and is the size passed to ChooseSize; i - 1 puts the
  // three buttons at -1, 0 and 1 pitches.
  for (int i = 0; i < 3; ++i) {
    Button& b = Pill(panel.transform(), names[i], UiLayout::kCentre, {static_cast<float>(i - 1) * At::kSizePitch, At::kSizeY},
                     At::kSizeButton, button, sizes[i], At::kSizeFont);
    b.onClick.AddListener([self, i] {
      if (self) self->ChooseSize(i);
    });
    preview.sizeButtons.emplace_back(b.GetComponent<Image>());
  }
  Label(panel.transform(), "ColoursLabel", At::kColoursLabel, "MAX COLOURS");
  Pill(panel.transform(), "FewerColours", At::kFewer, button, "-").onClick.AddListener([self] {
    if (self) self->ChangeColours(-1);
  });
  preview.coloursTxt = &Label(panel.transform(), "Colours", At::kColours, "6");
  Pill(panel.transform(), "MoreColours", At::kMore, button, "+").onClick.AddListener([self] {
    if (self) self->ChangeColours(1);
  });
  Pill(panel.transform(), "MakePicture", At::kMake, Legibility::kNextButton, "MAKE")
      .onClick.AddListener([self] {
        if (self) self->Make();
      });
  Pill(panel.transform(), "CancelPicture", At::kCancel, Color::FromBytes(96, 110, 128), "CANCEL")
      .onClick.AddListener([self] {
        if (self) self->Close();
      });
  panel.SetActive(false);

  preview.preview = [](const PickedPhoto& photo, int width, int colours, ImportPreview::Made& out, std::string& why) {
    // The importer gets a bare pointer to the pixels, so their number must fit the size first:
    // four bytes a pixel, which is 20000 bytes for 100 x 50. An error from picking the photo is
    // passed on in its own words.
    if (!photo.error.empty() || photo.width <= 0 || photo.height <= 0 ||
        photo.rgba.size() != static_cast<size_t>(photo.width) * static_cast<size_t>(photo.height) * 4) {
      why = photo.error.empty() ? "the picture is empty (no pixels)" : photo.error;
      return false;
    }
    PictureSettings settings;
    settings.width = width;
    settings.colours = colours;
    settings.name = "preview";
    ImportedPicture made;
    if (!ImportPicture({photo.width, photo.height, photo.rgba.data()}, settings, made, why)) return false;
    LevelDefinition def;
    // The picture goes through its level text and back, so the preview is drawn from the same kind
    // of definition the game reads from a file.
    if (!ParseLevel(made.levelText, "preview", def, why)) return false;
    // Large enough that each bead of the largest choice is a disc of several pixels.
    out.uv = FillThumbnails(Atlases::Get(kPreviewAtlas), {def}, 320).front().first;
    out.info = std::to_string(made.columns) + " x " + std::to_string(made.rows) + " beads, " +
               std::to_string(made.beads) + " beads in " + std::to_string(made.groups.size()) + " colours";
    return true;
  };
  // Measures without drawing, so the preview on show stays in the atlas while another size or
  // number of colours is tried. A failed import gives false and its reason is dropped.
  preview.fit = [](const PickedPhoto& photo, int width, int colours, ImportPreview::Fit& out) {
    PictureSettings settings;
    settings.width = width;
    settings.colours = colours;
    settings.name = "preview";
    ImportedPicture made;
    std::string why;
    if (!ImportPicture({photo.width, photo.height, photo.rgba.data()}, settings, made, why)) return false;
    out.beads = made.beads;
    const float screenHeight = static_cast<float>(Engine::current().screen.height);
    const Stage* stage = Stage::Find();
    // The size of a bead's number on this screen: the spacing of the beads turned into screen
    // pixels by the scale the stage would use for a picture of this shape and number of colours.
    // Without a stage it is 0. `readable` is the size to compare it with.
    out.digits = stage ? BeadScale::DigitPixels(BeadScale::Spacing(made.columns, made.rows), stage->PicturePixelsPerUnitWhilePlaying(made.columns, made.rows, static_cast<int>(made.groups.size())),
                                         screenHeight)
                       : 0;
    out.readable = LabelLayout::ReadableDigitPixels(screenHeight);
    return true;
  };
  preview.make = [](const PickedPhoto& photo, int width, int colours, std::string& name, std::string& why) {
    PictureSettings choice;
    // No name is set here; the name the picture was kept under comes back through `name`.
    choice.width = width;
    choice.colours = colours;
    return ImportPhotoWith(photo, choice, name, why);
  };
  // Tells the chooser whether the preview took the photo; false as well when the preview no longer
  // exists.
  chooser.previewPhoto = [self](const PickedPhoto& photo) { return self && self->Show(photo); };
}

}  // namespace bq

namespace bq {

// Uses the import preview's layout and its atlas. Only one of the two can have its picture there
// at a time, since drawing one replaces the other.
void BuildLinkPreview(MenuPanel& menu, Transform& menuPanel) {
  namespace At = UiLayout::Preview;
  LinkPreview& preview = OverlayPanel<LinkPreview>(menu, menuPanel, "LinkPreview");
  GameObject& panel = *preview.panel;
  preview.titleTxt = &Label(panel.transform(), "Title", At::kTitle, "");
  Image& picture = Element("Preview", panel.transform(), At::kPicture).AddComponent<Image>();
  picture.sprite = ImageAtlas::Sprite(kPreviewAtlas);
  picture.raycastTarget = false;
  preview.picture = &picture;
  preview.infoTxt = &Label(panel.transform(), "Info", At::kInfo, "");
  Ref<LinkPreview> self = &preview;
  Button& play = Pill(panel.transform(), "PlayLink", At::kMake, Legibility::kNextButton, "PLAY");
  play.onClick.AddListener([self] {
    if (self) self->Play();
  });
  preview.playButton = &play.gameObject();
  Button& keep = Pill(panel.transform(), "KeepLink", UiLayout::kCentre, {0, At::kSizeY}, {420, 130},
                      Color::FromBytes(70, 96, 160), "KEEP", 60);
  keep.onClick.AddListener([self] {
    if (self) self->Keep();
  });
  preview.keepButton = &keep.gameObject();
  Pill(panel.transform(), "CancelLink", At::kCancel, Color::FromBytes(96, 110, 128), "CANCEL").onClick.AddListener([self] {
    if (self) self->Close();
  });
  panel.SetActive(false);
  // The first menu shows the link the game was started with.
  preview.pending = std::exchange(Startup().link, {});

  // From link to picture: the code is cut out of the link, decoded, written as level text, parsed,
  // and drawn in a cell of 320 pixels. The first step that fails ends it with its reason, and
  // `out` is filled in only after all of them have worked.
  preview.show = [](const std::string& code, LinkPreview::Shown& out, std::string& why) {
    SharedPicture shared;
    if (!DecodeShareCode(ShareCodeOfLink(code), shared, why)) return false;
    LevelDefinition def;
    if (!ParseLevel(LevelTextOf(shared), "link", def, why)) return false;
    out.uv = FillThumbnails(Atlases::Get(kPreviewAtlas), {def}, 320).front().first;
    out.title = Upper(shared.name);
    out.info = std::to_string(shared.columns) + " x " + std::to_string(shared.rows) + " beads, " +
               std::to_string(def.beads.size()) + " beads in " + std::to_string(def.groups.size()) + " colours";
    return true;
  };
  preview.keep = [](const std::string& code, std::string& name, std::string& why) {
    SharedPicture shared;
    bool already = false;
    // Decodes the code again, as it is handed the link and not the picture shown. Whether the
    // picture was there already is not passed on; the caller learns the name and whether it
    // worked.
    return DecodeShareCode(ShareCodeOfLink(code), shared, why) && KeepSharedPicture(shared, name, already, why);
  };
}

}  // namespace bq
