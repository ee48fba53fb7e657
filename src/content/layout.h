#pragma once
// Where things stand on the play area (world units; y up, the camera looks
// toward +z). The picture lies far, the supply boxes in two rows near, the
// recycle bin nearest; a portrait view sees them all at once.
#include "platform/math.h"

namespace bq::Layout {

// Supply boxes on the play area: a level may have at most this many groups.
inline constexpr int kBoxCount = 8;

inline constexpr Vector3 kPictureCentre{0, 0.05f, 9.5f};
inline constexpr Vector3 kPictureZoneSize{15.5f, 2, 14.5f};
inline constexpr Vector3 kDeliveryPoint{0, 0, 2.9f};  // where the character stands to throw, inside the zone
inline constexpr float kBoxRowZ[2] = {-2.4f, -6.6f};
inline constexpr float kBoxColumnX[4] = {-5.7f, -1.9f, 1.9f, 5.7f};
inline constexpr Vector3 kBoxZoneSize{2.8f, 2, 3.0f};  // gaps wider than the character, so it is never in two at once
inline constexpr Vector3 kBinCentre{0, 0, -10.6f};
inline constexpr Vector3 kBinZoneSize{4.0f, 2, 2.6f};
inline constexpr Vector3 kCharacterStart{0, 0, 0.7f};
// Open ground between the first row of boxes and the picture.
inline constexpr Vector3 kLane{0, 0, 0.7f};

}  // namespace bq::Layout
