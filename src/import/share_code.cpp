/*
 * Packs a bead picture into bytes, spells them as base64url text, and reads such text back into a
 * picture. The encoder relies on a picture that already meets ShareProblem's rules, while the
 * decoder applies those same rules last, to what it has rebuilt. Decoding works from the outside
 * in: text length, alphabet, version, checksum, header, cells, then the picture as a whole. The
 * link functions at the end only join and split text, so a code taken from a link still has to go
 * through the decoder.
 */
#include "import/share_code.h"

#include "import/crc32.h"
#include "import/utf8.h"

namespace bq {

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

// Cells hold 0 for no bead as well as 1..groups, so the width must fit groups + 1 values: 3 groups
// take 2 bits, but 4 groups already take 3.
int CellBits(int groups) {
  int bits = 1;
  while ((1 << bits) <= groups) ++bits;
  return bits;
}

// Well-formed UTF-8 with no space, control character (C0, DEL or C1): a name
// stays one word in a level file.
bool IsNameText(std::string_view s) {
  return EachCodePoint(s, [](uint32_t cp) { return cp > ' ' && !(cp >= 0x7F && cp <= 0x9F); });
}

// An empty string passes here, so ShareProblem tests the length separately.
bool IsGroupName(std::string_view s) {
  for (char ch : s)
    if (!((ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') || ch == '-' || ch == '_'))
      return false;
  return true;
}

// Reads bytes front to back; any read past the end marks it short.
struct Reader {
  // Only a reference: the vector must outlive the reader and keep its size while reading goes on.
  const std::vector<uint8_t>& bytes;
  size_t at = 0;
  bool shortRead = false;
  uint8_t Byte() {
    if (at >= bytes.size()) {
      shortRead = true;
      return 0;
    }
    return bytes[at++];
  }
  // A short read moves to the end, so that later reads come back short too and one look at
  // shortRead after a whole run of reads is enough. Since `at` never passes the size, the
  // subtraction cannot wrap.
  std::string Text(size_t n) {
    if (bytes.size() - at < n) {
      shortRead = true;
      at = bytes.size();
      return {};
    }
    std::string s(bytes.begin() + static_cast<std::ptrdiff_t>(at), bytes.begin() + static_cast<std::ptrdiff_t>(at + n));
    at += n;
    return s;
  }
};

bool Base64UrlDecode(std::string_view text, std::vector<uint8_t>& out) {
  int value[256];
  for (int& v : value) v = -1;
  for (int i = 0; i < 64; ++i) value[static_cast<unsigned char>(kAlphabet[i])] = i;
  // Four characters carry three bytes; a lone extra character has only 6 bits, too few for a byte.
  if (text.size() % 4 == 1) return false;
  out.clear();
  out.reserve(text.size() * 3 / 4);
  uint32_t acc = 0;
  int bits = 0;
  for (char ch : text) {
    const int v = value[static_cast<unsigned char>(ch)];
    if (v < 0) return false;
    acc = (acc << 6) | static_cast<uint32_t>(v);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out.push_back(static_cast<uint8_t>(acc >> bits));
      // Keeps just the bits not yet written out, which the final test needs. "AA" gives one zero
      // byte with nothing left over, while "AB" gives the same byte but leaves 1 behind and is
      // refused.
      acc &= (1u << bits) - 1;
    }
  }
  return acc == 0;  // the bits left over are the writer's zero padding, or the spelling is not its own
}

std::string Base64UrlEncode(const std::vector<uint8_t>& bytes) {
  std::string out;
  out.reserve((bytes.size() * 4 + 2) / 3);
  uint32_t acc = 0;
  int bits = 0;
  for (uint8_t b : bytes) {
    acc = (acc << 8) | b;
    bits += 8;
    while (bits >= 6) {
      bits -= 6;
      out += kAlphabet[(acc >> bits) & 63];
    }
    acc &= (1u << bits) - 1;
  }
  // One or two bytes past a multiple of three leave 2 or 4 bits, moved to the top of a last
  // character with zeros below.
  if (bits > 0) out += kAlphabet[(acc << (6 - bits)) & 63];
  return out;
}

}  // namespace

std::string ShareProblem(const SharedPicture& p) {
  if (p.name.empty() || p.name.size() > static_cast<size_t>(kShareMaxName))
    return "the name must be 1 to " + std::to_string(kShareMaxName) + " bytes long";
  if (!IsNameText(p.name)) return "the name is not one word of UTF-8 text";
  if (p.columns < 1 || p.columns > kShareMaxSide || p.rows < 1 || p.rows > kShareMaxSide)
    return "the grid must be 1 to " + std::to_string(kShareMaxSide) + " beads across and down";
  if (p.groups.empty() || p.groups.size() > static_cast<size_t>(kShareMaxGroups))
    return "a picture has 1 to " + std::to_string(kShareMaxGroups) + " colours";
  int finals = 0;
  for (const auto& g : p.groups) {
    if (g.name.empty() || g.name.size() > static_cast<size_t>(kShareMaxGroupName) || !IsGroupName(g.name))
      return "a colour's name must be 1 to " + std::to_string(kShareMaxGroupName) + " letters, digits, '-' or '_'";
    finals += g.name == "final";
  }
  if (finals > 1) return "only one colour may be named \"final\"";
  if (p.cells.size() != static_cast<size_t>(p.columns) * static_cast<size_t>(p.rows))
    return "the grid does not hold columns × rows cells";
  // Slot 0 counts the empty cells, so a cell's value is its own index; the range test in the loop
  // must come before the count to stay inside the vector.
  std::vector<int> used(p.groups.size() + 1, 0);
  int beads = 0;
  for (uint8_t c : p.cells) {
    if (c > p.groups.size()) return "a bead names a colour the palette does not have";
    ++used[c];
    beads += c != 0;
  }
  if (beads == 0) return "the grid has no beads";
  if (beads > kShareMaxBeads) return "more than " + std::to_string(kShareMaxBeads) + " beads";
  for (size_t g = 1; g < used.size(); ++g)
    if (used[g] == 0) return "the colour '" + p.groups[g - 1].name + "' has no beads";
  return {};
}

// Does no checking itself: ShareProblem's limits are what make both sides, the group count and
// each text length fit in a single byte.
std::string EncodeShareCode(const SharedPicture& p) {
  std::vector<uint8_t> bytes;
  auto text = [&](const std::string& t) {
    bytes.push_back(static_cast<uint8_t>(t.size()));
    for (char ch : t) bytes.push_back(static_cast<uint8_t>(ch));
  };
  bytes.push_back(static_cast<uint8_t>(kShareCodeVersion));
  bytes.push_back(static_cast<uint8_t>(p.columns));
  bytes.push_back(static_cast<uint8_t>(p.rows));
  bytes.push_back(static_cast<uint8_t>(p.groups.size()));
  text(p.name);
  for (const auto& g : p.groups) {
    bytes.push_back(g.r);
    bytes.push_back(g.g);
    bytes.push_back(g.b);
    text(g.name);
  }
  const int bits = CellBits(static_cast<int>(p.groups.size()));
  uint32_t acc = 0;
  int held = 0;
  for (uint8_t c : p.cells) {
    // The first cell lands in the lowest bits: with 2-bit cells, 1, 2, 3, 0 become 1 + 8 + 48 =
    // 57.
    acc |= static_cast<uint32_t>(c) << held;
    held += bits;
    while (held >= 8) {
      bytes.push_back(static_cast<uint8_t>(acc & 0xFF));
      acc >>= 8;
      held -= 8;
    }
  }
  if (held > 0) bytes.push_back(static_cast<uint8_t>(acc & 0xFF));
  const uint32_t crc = Crc32(bytes.data(), bytes.size());
  for (int k = 0; k < 4; ++k) bytes.push_back(static_cast<uint8_t>(crc >> (8 * k)));
  return Base64UrlEncode(bytes);
}

bool DecodeShareCode(std::string_view code, SharedPicture& out, std::string& error) {
  if (code.empty()) return error = "the link holds no picture", false;
  if (code.size() > kShareMaxCodeLength) return error = "the link is too long to be a picture", false;
  std::vector<uint8_t> bytes;
  if (code.size() % 4 == 1) return error = "the link is damaged or cut short", false;  // no byte count spells that length
  if (!Base64UrlDecode(code, bytes)) return error = "the link is damaged (a character is not part of a picture's code)", false;
  // The least possible is five bytes up to the name's length, plus the four of the checksum.
  if (bytes.size() < 9) return error = "the link is cut short", false;
  const size_t body = bytes.size() - 4;
  uint32_t stored = 0;
  for (int k = 0; k < 4; ++k) stored |= static_cast<uint32_t>(bytes[body + static_cast<size_t>(k)]) << (8 * k);
  // A higher version is believed only when the checksum agrees; otherwise the version byte itself
  // may be what was damaged.
  if (bytes[0] != kShareCodeVersion) {
    if (bytes[0] > kShareCodeVersion && Crc32(bytes.data(), body) == stored)
      return error = "the link was made by a newer version of the game", false;
    return error = "the link is damaged (unknown version " + std::to_string(bytes[0]) + ")", false;
  }
  if (Crc32(bytes.data(), body) != stored) return error = "the link is damaged (its checksum does not match)", false;
  // With the checksum dropped, the end of the vector is the end of the cells, which the size and
  // stray-bit tests below count on.
  bytes.resize(body);

  SharedPicture p;
  Reader in{bytes};
  in.Byte();
  p.columns = in.Byte();
  p.rows = in.Byte();
  const int groups = in.Byte();
  p.name = in.Text(in.Byte());
  if (groups < 1 || groups > kShareMaxGroups)
    return error = "the link's picture has " + std::to_string(groups) + " colours (1 to " + std::to_string(kShareMaxGroups) + " are allowed)", false;
  if (p.columns < 1 || p.rows < 1 || p.columns > kShareMaxSide || p.rows > kShareMaxSide)
    return error = "the link's grid is " + std::to_string(p.columns) + "x" + std::to_string(p.rows) + " (1 to " +
                   std::to_string(kShareMaxSide) + " either way are allowed)", false;
  for (int g = 0; g < groups; ++g) {
    SharedPicture::Group group;
    group.r = in.Byte();
    group.g = in.Byte();
    group.b = in.Byte();
    group.name = in.Text(in.Byte());
    p.groups.push_back(std::move(group));
  }
  if (in.shortRead) return error = "the link is cut short", false;
  const int bits = CellBits(groups);
  const size_t cells = static_cast<size_t>(p.columns) * static_cast<size_t>(p.rows);
  const size_t cellBytes = (cells * static_cast<size_t>(bits) + 7) / 8;
  // Must match exactly: a 3x3 grid of 4 groups needs 27 bits, so 4 bytes.
  if (bytes.size() - in.at != cellBytes)
    return error = bytes.size() - in.at < cellBytes ? "the link is cut short" : "the link has bytes past its picture", false;
  p.cells.reserve(cells);
  for (size_t i = 0; i < cells; ++i) {
    const size_t bit = i * static_cast<size_t>(bits);
    uint32_t v = bytes[in.at + bit / 8];
    // A cell has at most 4 bits and so touches at most two bytes. With 3-bit cells the third
    // starts at bit 6 and takes one bit from the next byte.
    if (bit / 8 + 1 < cellBytes) v |= static_cast<uint32_t>(bytes[in.at + bit / 8 + 1]) << 8;
    p.cells.push_back(static_cast<uint8_t>((v >> (bit % 8)) & ((1u << bits) - 1)));
  }
  const size_t usedBits = cells * static_cast<size_t>(bits);
  if (usedBits % 8 != 0 && (bytes.back() >> (usedBits % 8)) != 0) return error = "the link is damaged (stray bits after the grid)", false;
  // Catches what the layout alone lets through, such as a 3-bit cell holding 7 when there are only
  // 4 groups.
  if (std::string problem = ShareProblem(p); !problem.empty()) return error = "the link's picture is broken: " + problem, false;
  out = std::move(p);
  error.clear();
  return true;
}

std::string ShareLink(std::string_view address, std::string_view code) {
  const size_t hash = address.find('#');
  std::string link(address.substr(0, hash));
  link += "#p=";
  link += code;
  return link;
}

// The result is a view into `link`, valid only as long as that text. Without a '#', text
// containing ':', '/' or '?' is taken for an address and gives nothing.
std::string_view ShareCodeOfLink(std::string_view link) {
  const size_t hash = link.find('#');
  if (hash == std::string_view::npos) return link.find_first_of(":/?") == std::string_view::npos ? link : std::string_view{};
  const std::string_view fragment = link.substr(hash + 1);
  if (fragment.rfind("p=", 0) != 0) return {};
  return fragment.substr(2);
}

}  // namespace bq
