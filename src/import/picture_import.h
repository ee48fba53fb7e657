#pragma once
// A picture made into a level: the player's own image, as 8-bit RGBA pixels,
// becomes the text of an ordinary level file (see level_file.h). Pure: no
// files, no decoder, no engine, so every front end (the desktop's import
// command, a browser's photo picker) calls the same code and gets the same
// bytes for the same pixels.
//
// The stages (picture_import.cpp, by these names): FindSubject, the pixels
// left once the background is left out (only the colour that covers most of
// the border, where it joins the border, within that colour's own spread: pale
// parts of the subject stay), and the subject's extent; Downscale, that extent
// to at most `width` beads across and down, each cell less than half subject
// left empty and each bead taking the dominant colour under it; ChoosePalette,
// k-means in CIELAB proposing up to `colours` groups, then a group that looks
// like another, lies between two others (a blend) or is too small merged into
// its nearest; MergeSpecks, a bead with no like neighbour among its eight
// joining the group most of its neighbours have; SettleGroups, every group
// left with kPictureMinGroupBeads beads or more and a colour at least
// kPictureMinColourDifference from every other's; WriteLevelText, the grid
// cropped to its beads. The automatic width runs them at a few sizes and keeps
// one.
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

// The width chosen from the picture: about 16 beads across (a level that
// reads on a phone), more when a coarser grid would lose one of the picture's
// colour groups, and at most about 300 beads, like the rotation's levels.
inline constexpr int kPictureAutoWidth = 0;

struct PictureSettings {
  int width = kPictureAutoWidth;  // beads across at most, also at most this many rows; or automatic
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
  int width = 0;  // the width it was made at (the one chosen, when automatic)
  std::vector<Group> groups;  // in box order: the most beads first
  std::string levelText;
};

// Makes the level. On failure returns false and sets `error` to one sentence
// saying what is wrong with the picture or the settings.
bool ImportPicture(const PixelImage& image, const PictureSettings& settings, ImportedPicture& out, std::string& error);

// How far apart two colours look: CIE76, the distance in CIELAB (D65) of two
// sRGB colours given as bytes. Within an imported picture every two groups are
// at least kPictureMinColourDifference apart.
double ColourDifference(int r1, int g1, int b1, int r2, int g2, int b2);
inline constexpr double kPictureMinColourDifference = 15;
// A picture of fewer beads keeps too little of its subject: the import says so.
inline constexpr int kFewImportedBeads = 60;
// Every group of an imported picture has at least this many beads.
inline constexpr int kPictureMinGroupBeads = 4;

// The everyday name of a colour ("green", "lavender", "grey", ...), as the
// level file and the report give it.
std::string ColourName(int r, int g, int b);

// A name that is safe as a file name and as a level's name: letters of any script (in UTF-8),
// digits, '-' and '_', at most maxLetters characters; other runs of characters (punctuation,
// spaces, symbols, emoji, bytes that are not UTF-8) turned into one '-'. Empty when nothing usable
// is left. No path separator, dot or control character survives, so the result never leaves the
// folder it is put in. Names are kept as typed: "é" typed as one character or as "e" and its
// accent are two names.
inline constexpr size_t kLevelNameMaxLetters = 32;
std::string LevelFileName(std::string_view wanted, size_t maxLetters = kLevelNameMaxLetters);
// A name the player typed, as a level's name: strict UTF-8 of at most kLevelNameMaxLetters
// characters, made a LevelFileName (spaces and symbols turned into '-'). False and one short
// line when it is none of that or nothing usable is left.
bool TypedLevelName(std::string_view typed, std::string& name, std::string& why);

}  // namespace bq
