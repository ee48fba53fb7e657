#pragma once
// A picture made into a level: the player's own image, as 8-bit RGBA pixels,
// becomes the text of an ordinary level file (see level_file.h). Pure: no
// files, no decoder, no engine, so every front end (the desktop's import
// command, a browser's photo picker) calls the same code and gets the same
// bytes for the same pixels.
//
// The steps: an area-averaging downscale (in linear light, alpha weighted) to
// at most `width` beads across and down; cells less than half covered are
// left empty; a colour that dominates the border and is joined to it is taken
// as background and left empty too; the rest is reduced to at most `colours`
// groups by k-means in CIELAB from a deterministic farthest-point start;
// a bead with no like neighbour among its eight joins the group most of its
// neighbours have; the grid is cropped to what is left.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace bq {

// Pixels in reading order (rows top to bottom), 4 bytes each: red, green, blue, alpha.
struct PixelImage {
  int width = 0, height = 0;
  const unsigned char* rgba = nullptr;
};

struct PictureSettings {
  int width = 24;    // beads across at most; also at most this many rows
  int colours = 6;   // colour groups at most
  std::string name;  // the level's name: must be a LevelFileName
};

inline constexpr int kPictureMinWidth = 4;
inline constexpr int kPictureMaxWidth = 64;
inline constexpr int kPictureMinColours = 2;
inline constexpr int kPictureMaxColours = 8;  // the play area's supply boxes
// Larger pictures are refused before decoding (a 40-megapixel photo is about 160 MB of pixels).
inline constexpr int64_t kPictureMaxPixels = 40'000'000;

struct ImportedPicture {
  struct Group {
    char symbol = 0;
    unsigned char r = 0, g = 0, b = 0;
    std::string name;
    int beads = 0;
  };
  int columns = 0, rows = 0, beads = 0;
  std::vector<Group> groups;  // in box order: the most beads first
  std::string levelText;
};

// Makes the level. On failure returns false and sets `error` to one sentence
// saying what is wrong with the picture or the settings.
bool ImportPicture(const PixelImage& image, const PictureSettings& settings, ImportedPicture& out, std::string& error);

// A name that is safe as a file name and as a level's name: ASCII letters,
// digits, '-' and '_', at most 32, other runs of characters turned into one
// '-'. Empty when nothing usable is left. No path separator or dot survives,
// so the result never leaves the folder it is put in.
std::string LevelFileName(std::string_view wanted);

}  // namespace bq
