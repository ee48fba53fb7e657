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

namespace bq {

inline constexpr const char* kLibraryFolder = "Library";
// Where the library's pictures come from and under which licences (Library/NOTICE has it whole).
inline constexpr const char* kLibraryCredit =
    "pictures made from Noto Color Emoji: font OFL-1.1, artwork Apache-2.0";

struct LibraryPicture {
  std::string category;  // a folder of the library ("animals")
  std::string name;      // the level's name and file name ("Cat-face")
  std::string title;     // what it shows, for people ("cat face")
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

// Reads an index ({"categories": [{"name": ..., "pictures": [{"name": ..., "title": ...}]}]}).
// Names must be plain level names (letters, digits, - and _); false and one line naming the file
// and the entry when not.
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
