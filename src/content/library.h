#pragma once
// The picture library: level files made by scripts/make-library, kept in the
// assets' "Library/<category>/<name>.txt" and listed in "Library/index.json".
// They are loaded through the resources folder "Library/" as
// "Library/<category>/<name>", stand beside the rotation and never take part
// in it. The picture of the day is one of them, chosen from the date.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/scene.h"
#include "ui/gallery.h"  // PictureSize

namespace bq {

inline constexpr const char* kLibraryFolder = "Library";
// Where the library's pictures come from, whose they are and under which licences: one line for
// the gallery's footer, and in full for --version (Library/NOTICE has the licences' texts).
inline constexpr const char* kLibraryCredit =
    "Noto Color Emoji (c) Google, Apache-2.0 and Fluent Emoji flat (c) Microsoft, MIT";
inline constexpr const char* kLibraryAttribution =
    "the picture library is made from\n"
    "  Noto Color Emoji, Copyright 2013 Google LLC: artwork under Apache-2.0, font under OFL-1.1\n"
    "  Fluent Emoji (flat style), Copyright Microsoft Corporation: MIT\n"
    "  (assets/Library/NOTICE has the licences)";

// "small", "medium", "large": the index's words.
const char* PictureSizeName(PictureSize size);
// The size class of a picture of this many beads, for pictures the index does not class (your own).
PictureSize PictureSizeOf(int beads);

struct LibraryPicture {
  std::string category;  // a folder of the library ("animals")
  std::string name;      // the level's name and file name ("Cat-face")
  std::string title;     // what it shows, for people ("cat face")
  PictureSize size = PictureSize::Medium;
  int beads = 0;         // as the index says (the level file has them)
  std::string source;    // the art it is made from: a key of the index's "sources" ("noto")
  // "Library/<category>/<name>": the resource path, and the key the gallery record keeps.
  std::string path() const { return std::string(kLibraryFolder) + "/" + category + "/" + name; }
};

struct Library {
  std::vector<std::string> categories;  // in the index's order
  std::vector<LibraryPicture> pictures;  // by category, in the index's order within each
  std::string error;                     // why the index did not read; empty when it did

  // The pictures of one category, in order.
  std::vector<const LibraryPicture*> In(const std::string& category) const;
  // The picture with this resource path, or none.
  const LibraryPicture* Find(const std::string& path) const;
};

// Reads an index ({"categories": [{"name": ..., "pictures": [{"name": ..., "title": ..., "size": "small",
// "beads": 104, "source": "noto"}]}]}). Names must be plain level names (letters, digits, - and _),
// a size one of the three words and beads a count; false and one line naming the file and the
// entry when not. A picture without a size is classed by its beads.
bool ParseLibraryIndex(const std::string& text, const std::string& fileName, Library& out, std::string& error);
// The library of the assets folder, read once per engine; an empty library with `error` set when
// its index does not read.
const Library& LibraryAsset();

// The day number of a wall-clock time: whole days since 1970-01-01 in UTC, so that everyone has
// the same day at the same moment.
int64_t DayNumber(int64_t unixMillis);
// The picture of the day: the same picture for a day number, whatever the machine and however
// often it is asked; none for an empty library.
const LibraryPicture* PictureOfTheDay(const Library& library, int64_t day);

// What a picture is called for people, from its resource path: a library picture's title, an
// imported picture's name, with a capital first letter and spaces for dashes
// ("Library/faces/Face-with-rolling-eyes" is "Face with rolling eyes", "Imported/my-cat" "My cat").
std::string PictureTitle(const std::string& path);
// Words as a title: dashes and underscores as spaces, a capital first letter ("face-with-tears" is
// "Face with tears").
std::string AsTitle(std::string words);

// True for "Library/<category>/<name>" with both parts plain level names.
bool IsLibraryPath(const std::string& path);
// The loader of "Library/<category>/<name>".
GameObject* LoadLibraryLevelTemplate(const std::string& name, std::string& error);

}  // namespace bq

namespace bq {
// What the content does when a chosen picture is completed (PlayedPicture::finished): the
// gallery record keeps its best time and the day, and marks the day when it was the picture of
// the day; then the record is saved (false when it could not be: it is tried again).
bool RecordPictureFinished(const std::string& path, double seconds);
}  // namespace bq
