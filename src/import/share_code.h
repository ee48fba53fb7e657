#pragma once
// A picture as a share link: the game's own address with the picture packed
// into its fragment, `<address>#p=<code>`. The fragment never leaves the
// browser, so a link needs no server. Pure: no engine, no game, no files.
//
// The code is base64url (RFC 4648 section 5, no padding) of these bytes:
//
//   version   1 byte   kShareCodeVersion
//   columns   1 byte   1..kShareMaxSide
//   rows      1 byte   1..kShareMaxSide
//   groups    1 byte   1..kShareMaxGroups
//   name      1 byte length (1..kShareMaxName), then that many bytes of UTF-8
//   per group 3 bytes red, green, blue; 1 byte length (1..kShareMaxGroupName), then the group's name
//   cells     columns × rows cells in reading order, each 0 (no bead) or the group's number 1..groups,
//             packed least significant bit first in the fewest bits that hold `groups`
//             (1, 2, 3 or 4); the last byte's unused high bits are 0
//   check     4 bytes, CRC-32 (as zlib and PNG compute it) of every byte before it, little-endian
//
// The reader is strict and bounded: every length and value is checked, every
// group has a bead, nothing trails, and a code decodes only from the one
// spelling the writer gives it, so a decoded code always encodes back to
// itself.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace bq {

inline constexpr int kShareCodeVersion = 1;
inline constexpr int kShareMaxSide = 64;
inline constexpr int kShareMaxGroups = 8;
inline constexpr int kShareMaxBeads = 4096;
inline constexpr int kShareMaxName = 64;       // bytes of UTF-8
inline constexpr int kShareMaxGroupName = 24;  // bytes: letters, digits, '-' and '_'
// Longer than any code the writer makes (a 64×64 picture of 8 groups with the
// longest names is about 2,900 characters): refused before it is decoded.
inline constexpr size_t kShareMaxCodeLength = 4096;

struct SharedPicture {
  struct Group {
    uint8_t r = 0, g = 0, b = 0;
    std::string name;  // "final" marks the group filled last, as in a level file
  };
  std::string name;  // the picture's name: UTF-8, no spaces or control characters
  std::vector<Group> groups;
  int columns = 0, rows = 0;
  std::vector<uint8_t> cells;  // columns × rows in reading order: 0 none, else 1 + index into groups
};

// Why `picture` cannot be shared, as one sentence, or empty when it can.
std::string ShareProblem(const SharedPicture& picture);

// The code of a picture that ShareProblem accepts.
std::string EncodeShareCode(const SharedPicture& picture);

// Reads a code. On failure returns false, leaves `out` as it was and sets
// `error` to one sentence naming what is wrong.
bool DecodeShareCode(std::string_view code, SharedPicture& out, std::string& error);

// The link of a code at the game's address (the address's own fragment, if any, replaced).
std::string ShareLink(std::string_view address, std::string_view code);

// The code inside a link (`...#p=<code>`), or the text itself when it is a bare
// code. Empty when the link has no picture: another fragment, or none.
std::string_view ShareCodeOfLink(std::string_view link);

}  // namespace bq
