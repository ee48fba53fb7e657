#pragma once
// Where things stand on the play area (world units; y up, the camera looks
// toward +z). The picture lies far, the supply boxes in two rows near, the
// recycle bin nearest; a portrait view sees them all at once.
#include <algorithm>

#include "platform/math.h"

namespace bq::Layout {

// Supply boxes on the play area: a level may have at most this many groups.
inline constexpr int kBoxCount = 8;

// The picture area's largest size; the stage narrows it to the picture built.
inline constexpr Vector3 kPictureCentre{0, 0.05f, 11.5f};
inline constexpr Vector3 kPictureZoneSize{15.5f, 2, 18.5f};
inline constexpr Vector3 kDeliveryPoint{0, 0, 2.9f};  // where the character stands to throw, inside the zone
inline constexpr float kBoxRowZ[2] = {-2.4f, -6.6f};
inline constexpr float kBoxColumnX[4] = {-5.7f, -1.9f, 1.9f, 5.7f};
inline constexpr float kBoxPitch = 3.75f;  // centre to centre along a row (exact in binary)
inline constexpr Vector3 kBoxZoneSize{2.8f, 2, 3.0f};  // gaps wider than the character, so it is never in two at once
inline constexpr Vector3 kBinCentre{0, 0, -10.6f};
inline constexpr Vector3 kBinZoneSize{4.0f, 2, 2.6f};
inline constexpr Vector3 kCharacterStart{0, 0, 0.7f};
// Open ground between the first row of boxes and the picture.
inline constexpr Vector3 kLane{0, 0, 0.7f};
// Open ground kept around the zones, inside the walls.
inline constexpr float kBorder = 0.5f;

// Where box `index` (0-based) of `count` boxes in use stands: up to four in
// one row midway between the lane and the bin, more in two rows (the nearer
// one to the picture takes the odd one), each row centred.
inline Vector3 BoxCentre(int index, int count) {
  if (count <= 4) {
    float x = (static_cast<float>(index) - static_cast<float>(count - 1) * 0.5f) * kBoxPitch;
    return {x, 0, (kBoxRowZ[0] + kBoxRowZ[1]) * 0.5f};
  }
  const int first = (count + 1) / 2;
  const int row = index < first ? 0 : 1;
  const int inRow = row == 0 ? first : count - first;
  const int col = row == 0 ? index : index - first;
  float x = (static_cast<float>(col) - static_cast<float>(inRow - 1) * 0.5f) * kBoxPitch;
  return {x, 0, kBoxRowZ[row]};
}

// A screen wider than tall stands the boxes beside the picture instead: the
// picture area on the left, an open lane, then the boxes and last the bin in
// columns of `rows` cells each, far to near, each column centred on the
// picture's depth. `laneX` is the lane's middle, `midZ` the picture area's.
inline constexpr float kLaneWidth = 1.6f;  // twice the character's width
// Centre to centre down a column: under the steeper landscape camera, a label clear of the
// character in the box behind it.
inline constexpr float kBoxRowPitch = 4.4f;
// Cell `index` of `cells` (the boxes, then the bin) in columns of `rows`.
inline Vector3 CellBeside(int index, int cells, int rows, float laneX, float midZ) {
  const int column = index / rows;
  const int inColumn = std::min(rows, cells - column * rows);
  const int row = index - column * rows;
  const float x = laneX + kLaneWidth * 0.5f + kBoxZoneSize.x * 0.5f + static_cast<float>(column) * kBoxPitch;
  // The first cell of a column farthest from the camera, as the rows of a portrait screen read.
  const float z = midZ + (static_cast<float>(inColumn - 1) * 0.5f - static_cast<float>(row)) * kBoxRowPitch;
  return {x, 0, z};
}
inline Vector3 BoxCentreBeside(int index, int boxCount, int rows, float laneX, float midZ) {
  return CellBeside(index, boxCount + 1, rows, laneX, midZ);
}
// The bin stands turned in its column (kBinZoneSize.z wide, .x deep), centred on its cell: its
// edge toward the lane lines up with its column's, so the gap to the column before stays as wide.
inline Vector3 BinCentreBeside(int boxCount, int rows, float laneX, float midZ) {
  return CellBeside(boxCount, boxCount + 1, rows, laneX, midZ) + Vector3{(kBinZoneSize.z - kBoxZoneSize.x) * 0.5f, 0, 0};
}

}  // namespace bq::Layout
