#pragma once
// Level templates built from level files, and the templates every level
// shares (the bead number label and the coin).
#include <string>

#include "content/level_file.h"
#include "platform/scene.h"

namespace bq {

class Storage;

// The root "<name>" with a Level behaviour; under it "Beeds", one child per
// group (named as the group) and under each group its beads in fill order.
GameObject& BuildLevelTemplate(const LevelDefinition& def);

// Reads assets/Levels/<name>.txt and builds its template, or returns nullptr
// with an error naming the file, the line and the reason.
GameObject* LoadLevelTemplate(const std::string& name, std::string& error);
// Reads the level file `file` (a name among the current engine's assets, or
// with `storage` a name in that data folder) and builds its template named
// `name`; a missing file's error ends with `whenMissing`, the fix to suggest.
GameObject* BuildLevelFile(const std::string& file, const std::string& name, const std::string& whenMissing,
                           std::string& error, Storage* storage = nullptr);

// The distance between neighbouring beads' centres (world units) of a picture
// `columns` x `rows` beads: the picture fits its area of the ground.
float BeadSpacing(int columns, int rows);
// The height in pixels of a bead's one-digit number, as the renderer draws it,
// for beads `spacing` apart where the world is `pixelsPerUnit`, on a screen
// `screenHeight` high; 0 where the bead would show its disc alone.
float BeadDigitPixels(float spacing, float pixelsPerUnit, float screenHeight);

// Shared, built once per engine: a label (child 0 an image disc, with a
// switched-off text for the group's shape, child 1 a text) and a coin (tag
// "Coin", a gold disc, inactive: clones start hidden).
GameObject& NumberLabelTemplate();
GameObject& CoinTemplate();

}  // namespace bq
