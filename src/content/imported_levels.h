#pragma once
// The player's own levels: level files made from pictures, kept in the data
// folder's "levels/" and loaded through the resources folder "Imported/".
// They stand after the catalogue's rotation and never take part in it.
#include <string>
#include <vector>

#include "platform/scene.h"

namespace bq {
struct ImportedPicture;
struct PickedPhoto;
struct PictureSettings;
struct SharedPicture;
}  // namespace bq

namespace bq {

// The resources folder of imported levels: "Imported/<name>".
inline constexpr const char* kImportedFolder = "Imported";

// The data folder's "levels/" (it may not exist yet): its name in the engine's storage and its place.
inline constexpr const char* kImportedLevelsFolder = "levels";
std::string ImportedLevelsDir();
// The file of the imported level `name` (a LevelFileName).
std::string ImportedLevelFile(const std::string& name);
// True when the engine's data folder holds the imported level `name`.
bool ImportedLevelExists(const std::string& name);
// The imported levels' names, sorted; files whose names are not plain level names are passed over.
std::vector<std::string> ImportedLevelNames();
// Every level a player can choose, as resource paths: the catalogue's entries
// in stored order ("Levels/<name>"), then the imported ones ("Imported/<name>").
std::vector<std::string> ListLevels();

// Keeps a level that ImportPicture made as levels/<name>.txt once it reads as
// any level does; false, one line saying why and nothing written when not.
bool SaveImportedLevel(const ImportedPicture& made, const std::string& name, std::string& error);
// The same for a level file's text from elsewhere (a link, a backup).
bool SaveLevelText(const std::string& text, const std::string& name, std::string& error);
// Keeps a link's picture as levels/<its name>.txt (-2, -3, ... when taken), or finds it kept
// already (`already`): the same picture is kept once. False and one line saying why when not.
bool KeepSharedPicture(const SharedPicture& picture, std::string& name, bool& already, std::string& error);
// `wanted` as a level name ("picture" when nothing usable is left), with -2,
// -3, ... added while an imported level has that name: nothing is replaced.
std::string FreeImportedName(const std::string& wanted);
// A photo the player picked (platform/photo_picker.h) made into an imported
// level with the default settings, named after its file; false and one line
// saying why (nothing written) for a photo it cannot use.
bool ImportPhoto(const PickedPhoto& photo, std::string& name, std::string& error);
// The same with the width and colours of `choice` (its name is not used).
bool ImportPhotoWith(const PickedPhoto& photo, const PictureSettings& choice, std::string& name, std::string& error);

// The loader of "Imported/<name>": refuses any name that is not a plain level name.
GameObject* LoadImportedLevelTemplate(const std::string& name, std::string& error);

}  // namespace bq
