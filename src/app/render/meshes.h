#pragma once
// Procedural meshes for the content's mesh names, built once on the CPU.
//
// Axes are the engine's (x right, y up, z forward, left-handed) and sizes are
// those of the object's unit scale: a "cube" spans -0.5..0.5, a "bead" lies
// with its axis along local z. Every vertex has a colour and how strongly it
// replaces the instance (material) colour: 0 shows the material colour, 255
// the vertex colour, values between mix (dark seams, eyes, rims).
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace bq::gfx {

struct MeshVertex {
  float position[3];
  float normal[3];
  uint8_t color[4];  // rgb, and in [3] the share of it over the material colour
};

struct MeshData {
  std::vector<MeshVertex> vertices;
  std::vector<uint16_t> indices;  // triangles, front faces counter-clockwise on screen
};

// The parts the character is drawn from; its walk moves them apart.
inline constexpr std::string_view kCharacterBody = "character.body";
inline constexpr std::string_view kCharacterArm = "character.arm";
inline constexpr std::string_view kCharacterLeg = "character.leg";
// The ground is a grid of this many quads across and along (its top, y = 0.5).
inline constexpr int kGroundCellsX = 10, kGroundCellsZ = 14;
// A bead for when it is a few pixels across: its top only, the hole shaded.
inline constexpr std::string_view kSmallBead = "bead.small";

// The characters are "character" and "character.<who>" (cat, bear, robot); a
// character's body is its name + ".body" ("character.body" for the first),
// its arms and legs are shared.
bool IsCharacterMesh(std::string_view name);
std::string CharacterBodyOf(std::string_view character);
// The bead styles: "bead" (round, with kSmallBead for when it is tiny) and
// "bead.hex", "bead.square", "bead.stitched".
bool IsBeadMesh(std::string_view name);

// The mesh for a content mesh name (see platform/render.h) or a character
// part; a name it does not know gets the cube.
MeshData BuildMesh(std::string_view name);

}  // namespace bq::gfx
