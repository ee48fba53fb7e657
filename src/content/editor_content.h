#pragma once
// MAKE's content: the bead editor (ui/bead_editor.h) over the gallery, its grid
// drawn into an atlas of its own, its pictures kept as the player's own levels,
// and the gallery's EDIT wired to it.
#include <string>

#include "content/level_file.h"
#include "platform/image_atlas.h"
#include "ui/bead_sketch.h"

namespace bq {

class Gallery;
class MenuPanel;
class Transform;

inline constexpr const char* kEditorAtlas = "editor";

// Draws the sketch's grid into the atlas, every cell a square of `cell` pixels: an empty cell a
// dark square with a lighter rim, a bead a disc of its colour. Returns the grid's part of the atlas.
Rect DrawSketch(ImageAtlas& atlas, const BeadSketch& sketch, int cell);

// A level of the player's own as a sketch to change: false and why not when it does not fit
// the editor (more than 32 beads either way, more than 8 colours).
bool SketchOfLevel(const LevelDefinition& level, BeadSketch& out, std::string& why);

void BuildBeadEditor(MenuPanel& menu, Transform& menuPanel, Gallery& gallery);

}  // namespace bq
