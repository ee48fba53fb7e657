/*
 * Turns RGBA pixels into level text by passing one grid of cells through a fixed chain: averaging,
 * background removal, grouping, speck merging, cropping and writing. The helpers convert between
 * sRGB bytes, linear light and CIELAB; beads are averaged in linear light and colours compared in
 * Lab. The order matters: the background must go before colours are counted, and specks must join
 * their groups before final sizes and colours are known. Nothing is random and ties follow a fixed
 * order, so equal input gives equal text. The caller's result is written last, so a failure leaves
 * it as it was.
 */
#include "content/picture_import.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <unordered_map>

namespace bq {

namespace {

// A cell is a bead when at least this much of it is covered.
constexpr double kOpaqueCoverage = 0.5;
// Colours closer than this (CIE76 distance) count as the background's.
constexpr double kBackgroundDistance = 12;
// The border colour is background when it covers at least this share of the border.
constexpr double kBackgroundShare = 0.6;
// A stop for the grouping loop, which otherwise ends at the first round in which no colour changes
// its group.
constexpr int kMaxRounds = 100;

struct Lab {
  double L = 0, a = 0, b = 0;
};

// The distance stays squared to save a root, so a limit must be squared before comparing: the
// background's 12 is tested as 144.
double Distance2(const Lab& p, const Lab& q) {
  const double dL = p.L - q.L, da = p.a - q.a, db = p.b - q.b;
  return dL * dL + da * da + db * db;
}

// Built on the first call and kept, so the averaging loop does a lookup per channel instead of a
// pow.
const std::array<double, 256>& LinearOfByte() {
  static const std::array<double, 256> table = [] {
    std::array<double, 256> t{};
    for (int i = 0; i < 256; ++i) {
      const double c = i / 255.0;
      t[static_cast<size_t>(i)] = c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    }
    return t;
  }();
  return table;
}

// The inverse of LinearOfByte, rounded to the nearest byte. The clamp comes first because a value
// outside 0 to 1 would not fit in a byte.
unsigned char ByteOfLinear(double v) {
  v = std::clamp(v, 0.0, 1.0);
  const double c = v <= 0.0031308 ? v * 12.92 : 1.055 * std::pow(v, 1 / 2.4) - 0.055;
  return static_cast<unsigned char>(std::lround(c * 255));
}

// Linear sRGB (D65) to CIELAB.
Lab LabOfLinear(const double rgb[3]) {
  // Each axis is divided by the sum of its matrix row, the white point, so white gives x = y = z =
  // 1 and therefore L = 100, a = b = 0; y's row already sums to 1.
  const double x = (0.4124564 * rgb[0] + 0.3575761 * rgb[1] + 0.1804375 * rgb[2]) / 0.95047;
  const double y = 0.2126729 * rgb[0] + 0.7151522 * rgb[1] + 0.0721750 * rgb[2];
  const double z = (0.0193339 * rgb[0] + 0.1191920 * rgb[1] + 0.9503041 * rgb[2]) / 1.08883;
  auto f = [](double t) {
    constexpr double d = 6.0 / 29.0;
    return t > d * d * d ? std::cbrt(t) : t / (3 * d * d) + 4.0 / 29.0;
  };
  const double fx = f(x), fy = f(y), fz = f(z);
  return {116 * fy - 16, 500 * (fx - fy), 200 * (fy - fz)};
}

Lab LabOfBytes(int r, int g, int b) {
  const auto& lin = LinearOfByte();
  const double rgb[3] = {lin[static_cast<size_t>(r)], lin[static_cast<size_t>(g)], lin[static_cast<size_t>(b)]};
  return LabOfLinear(rgb);
}

// One bead position of the output. A cell taken as background keeps its old colours, so later
// steps must test `bead` before using the other fields.
struct Cell {
  bool bead = false;
  double rgb[3] = {0, 0, 0};  // linear, not premultiplied
  Lab lab;
  uint32_t key = 0;  // the colour as 8-bit sRGB, 0xRRGGBB
  // Index of the cell's k-means centre; -1 until the groups are given out, and for good on an
  // empty cell.
  int group = -1;
};

// Source columns (or rows) that output cell i covers, with the share of each.
struct Span {
  int first = 0;
  std::vector<double> weights;
};

// Cuts `source` pixels into equal stretches and splits a pixel that straddles a cut. With 5 pixels
// and 2 cells the step is 2.5: cell 0 starts at pixel 0 with weights 1, 1, 0.5 and cell 1 at pixel
// 2 with 0.5, 1, 1.
std::vector<Span> Spans(int source, int cells) {
  std::vector<Span> out(static_cast<size_t>(cells));
  const double step = static_cast<double>(source) / cells;
  for (int i = 0; i < cells; ++i) {
    const double from = i * step, to = (i + 1) * step;
    Span& s = out[static_cast<size_t>(i)];
    s.first = static_cast<int>(std::floor(from));
    // A cell that ends exactly on a pixel edge takes nothing of the next pixel, hence ceil minus
    // 1. The min keeps a rounding error in `to` from reaching past the picture.
    const int last = std::min(source - 1, static_cast<int>(std::ceil(to)) - 1);
    for (int p = s.first; p <= last; ++p)
      s.weights.push_back(std::min(to, p + 1.0) - std::max(from, static_cast<double>(p)));
  }
  return out;
}

struct NamedColour {
  const char* name;
  int r, g, b;
};
constexpr NamedColour kColourNames[] = {
    {"red", 215, 40, 45},     {"orange", 245, 140, 30}, {"yellow", 245, 215, 50}, {"lime", 160, 210, 60},
    {"green", 50, 150, 60},   {"teal", 30, 150, 150},   {"sky", 110, 180, 235},   {"blue", 40, 80, 200},
    {"purple", 120, 60, 170}, {"pink", 240, 130, 180},  {"brown", 125, 75, 40},   {"tan", 210, 170, 120},
    {"white", 245, 245, 245}, {"grey", 140, 140, 140},  {"black", 25, 25, 25},
};

// Picks the reference colour nearest in Lab; the strict comparison gives a tie to the earlier
// entry.
std::string ColourName(int r, int g, int b) {
  const Lab c = LabOfBytes(r, g, b);
  const NamedColour* best = &kColourNames[0];
  double bestD = -1;
  for (const NamedColour& n : kColourNames) {
    const double d = Distance2(c, LabOfBytes(n.r, n.g, n.b));
    if (bestD < 0 || d < bestD) best = &n, bestD = d;
  }
  return best->name;
}

}  // namespace

// Anything but a letter, digit or underscore, a dash included, is only remembered as a gap. The
// dash is written when the next kept character arrives, so a run gives one dash and a gap at the
// very start or end gives none: "My  cat!" becomes "My-cat".
std::string LevelFileName(std::string_view wanted) {
  std::string out;
  bool gap = false;
  for (char ch : wanted) {
    const bool keep = (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') || ch == '_';
    if (!keep) {
      gap = true;
      continue;
    }
    if (gap && !out.empty()) out += '-';
    gap = false;
    out += ch;
    if (out.size() >= 32) break;
  }
  while (!out.empty() && (out.back() == '-' || out.back() == '_')) out.pop_back();
  while (!out.empty() && out.front() == '_') out.erase(out.begin());
  return out;
}

bool ImportPicture(const PixelImage& image, const PictureSettings& settings, ImportedPicture& out, std::string& error) {
  auto fail = [&](std::string why) {
    error = std::move(why);
    return false;
  };
  if (settings.width < kPictureMinWidth || settings.width > kPictureMaxWidth)
    return fail("the width must be " + std::to_string(kPictureMinWidth) + " to " + std::to_string(kPictureMaxWidth) +
                " beads, not " + std::to_string(settings.width));
  if (settings.colours < kPictureMinColours || settings.colours > kPictureMaxColours)
    return fail("the colours must be " + std::to_string(kPictureMinColours) + " to " +
                std::to_string(kPictureMaxColours) + " (one supply box each), not " + std::to_string(settings.colours));
  // The name is refused, not repaired: it must come through LevelFileName unchanged, so "my cat"
  // fails because it would become "my-cat".
  if (settings.name.empty() || LevelFileName(settings.name) != settings.name)
    return fail("the name \"" + settings.name + "\" is not a plain level name (letters, digits, - and _)");
  if (image.width <= 0 || image.height <= 0 || !image.rgba) return fail("the picture is empty (no pixels)");
  // Multiplied in 64 bits, as two large int sides could overflow before the comparison.
  if (static_cast<int64_t>(image.width) * image.height > kPictureMaxPixels)
    return fail("the picture is too large (" + std::to_string(image.width) + " x " + std::to_string(image.height) +
                " pixels; at most " + std::to_string(kPictureMaxPixels / 1'000'000) + " million)");

  // Downscale by area: each cell averages what it covers, colours weighted by
  // alpha so that transparent pixels lend no colour.
  const int w = image.width, h = image.height, n = settings.width;
  // One scale for both sides keeps the proportions, and the cap of 1 keeps a small picture from
  // being enlarged. A 1200 x 800 picture at width 24 gets min(1, 0.02, 0.03) = 0.02, hence 24 x 16
  // cells.
  const double scale = std::min({1.0, static_cast<double>(n) / w, static_cast<double>(n) / h});
  const int W = std::clamp(static_cast<int>(std::lround(w * scale)), 1, n);
  // A thin picture could round to no rows: 1000 x 10 at width 24 gives 0.24, which the clamp lifts
  // to 1.
  const int H = std::clamp(static_cast<int>(std::lround(h * scale)), 1, n);
  const std::vector<Span> xs = Spans(w, W), ys = Spans(h, H);
  const auto& lin = LinearOfByte();
  std::vector<Cell> cells(static_cast<size_t>(W) * H);
  bool anyCovered = false;
  for (int cy = 0; cy < H; ++cy) {
    for (int cx = 0; cx < W; ++cx) {
      double area = 0, cover = 0, sum[3] = {0, 0, 0};
      const Span& sy = ys[static_cast<size_t>(cy)];
      const Span& sx = xs[static_cast<size_t>(cx)];
      for (size_t j = 0; j < sy.weights.size(); ++j) {
        const unsigned char* row = image.rgba + (static_cast<size_t>(sy.first + static_cast<int>(j)) * w) * 4;
        for (size_t i = 0; i < sx.weights.size(); ++i) {
          const unsigned char* p = row + static_cast<size_t>(sx.first + static_cast<int>(i)) * 4;
          const double wt = sy.weights[j] * sx.weights[i];
          // `cover` sums area share times alpha and `area` the plain shares, so cover / area is
          // the cell's mean opacity.
          const double a = wt * p[3] / 255.0;
          area += wt;
          cover += a;
          for (int c = 0; c < 3; ++c) sum[c] += a * lin[p[c]];
        }
      }
      Cell& cell = cells[static_cast<size_t>(cy) * W + cx];
      if (area <= 0 || cover / area < kOpaqueCoverage) continue;
      anyCovered = true;
      cell.bead = true;
      unsigned char bytes[3];
      for (int c = 0; c < 3; ++c) {
        // Dividing by cover, not area, takes the alpha weighting out again: a cell half opaque red
        // and half clear has a red sum of 0.5 and a cover of 0.5, which gives full red and not a
        // dark one.
        cell.rgb[c] = sum[c] / cover;
        bytes[c] = ByteOfLinear(cell.rgb[c]);
      }
      // Colours are compared as the file will store them, so equal bytes are one colour.
      cell.key = (static_cast<uint32_t>(bytes[0]) << 16) | (static_cast<uint32_t>(bytes[1]) << 8) | bytes[2];
      cell.lab = LabOfBytes(bytes[0], bytes[1], bytes[2]);
    }
  }
  if (!anyCovered) return fail("every pixel of the picture is transparent: there is nothing to make beads of");

  auto at = [&](int x, int y) -> Cell& { return cells[static_cast<size_t>(y) * W + x]; };
  auto onBorder = [&](int x, int y) { return x == 0 || y == 0 || x == W - 1 || y == H - 1; };

  // Background: the border colour that most border cells share, when it is
  // most of the border; only what joins the border is taken, so the same
  // colour inside the subject stays.
  bool removedBackground = false;
  {
    std::vector<int> border;
    int borderCells = 0;
    for (int y = 0; y < H; ++y)
      for (int x = 0; x < W; ++x)
        if (onBorder(x, y)) {
          // Empty border cells count too, so the share is of the whole border: a 20 x 20 grid has
          // 76 border cells, and a colour needs 46 of them.
          ++borderCells;
          if (at(x, y).bead) border.push_back(y * W + x);
        }
    const double near2 = kBackgroundDistance * kBackgroundDistance;
    // Each border bead is tried as the centre and scored by the border beads near it, itself
    // included. Comparing all pairs stays cheap, as even a 64 x 64 grid has just 252 border cells.
    int best = -1, bestCount = 0;
    for (int i : border) {
      int count = 0;
      for (int j : border) count += Distance2(cells[static_cast<size_t>(i)].lab, cells[static_cast<size_t>(j)].lab) < near2;
      if (count > bestCount) best = i, bestCount = count;
    }
    // A picture that is all border has no subject to keep apart from it.
    if (best >= 0 && W > 2 && H > 2 && bestCount >= kBackgroundShare * borderCells) {
      // The winning bead may be an outlier among its like, so the mean of the beads near it
      // becomes the reference. It is near itself, so `members` is at least 1.
      Lab bg;
      int members = 0;
      for (int j : border) {
        const Lab& c = cells[static_cast<size_t>(j)].lab;
        if (Distance2(cells[static_cast<size_t>(best)].lab, c) < near2) bg.L += c.L, bg.a += c.a, bg.b += c.b, ++members;
      }
      bg.L /= members, bg.a /= members, bg.b /= members;
      std::vector<int> stack;
      for (int j : border)
        if (Distance2(cells[static_cast<size_t>(j)].lab, bg) < near2) stack.push_back(j);
      // Cells are cleared as they are stacked, here and in the loop, so `bead` doubles as the
      // visited mark and no cell is stacked twice.
      for (int j : stack) cells[static_cast<size_t>(j)].bead = false;
      while (!stack.empty()) {
        const int j = stack.back();
        stack.pop_back();
        const int x = j % W, y = j / W;
        // Four neighbours, not eight, so the fill does not slip through an outline whose cells
        // touch only at their corners.
        const int next[4][2] = {{x - 1, y}, {x + 1, y}, {x, y - 1}, {x, y + 1}};
        for (auto& q : next) {
          if (q[0] < 0 || q[1] < 0 || q[0] >= W || q[1] >= H) continue;
          Cell& c = at(q[0], q[1]);
          // Compared with the fixed mean, not with the cell it came from, so the fill cannot creep
          // along a gradient into distant colours.
          if (c.bead && Distance2(c.lab, bg) < near2) {
            c.bead = false;
            stack.push_back(q[1] * W + q[0]);
          }
        }
      }
      removedBackground = true;
    }
  }

  // The distinct colours in reading order of first appearance, with their counts.
  struct Colour {
    Lab lab;
    double weight = 0;
    // -1 matches no centre, so the first k-means round always counts as a move.
    int cluster = -1;
  };
  std::vector<Colour> colours;
  std::unordered_map<uint32_t, int> colourOf;
  std::vector<int> colourOfCell(cells.size(), -1);
  for (size_t i = 0; i < cells.size(); ++i) {
    if (!cells[i].bead) continue;
    // For a key already in the map, emplace changes nothing and `it` leads to the index given
    // earlier.
    auto [it, added] = colourOf.emplace(cells[i].key, static_cast<int>(colours.size()));
    if (added) colours.push_back({cells[i].lab, 0, -1});
    colours[static_cast<size_t>(it->second)].weight += 1;
    colourOfCell[i] = it->second;
  }
  const std::string oneColour = removedBackground
                                    ? "the picture has one colour once its background is left out: nothing to sort into groups"
                                    : "the picture has one colour only: nothing to sort into groups";
  // Also catches a picture with no beads left, when the background fill has taken them all.
  if (colours.size() < 2) return fail(oneColour);

  // Farthest-point start: the commonest colour, then each time the colour
  // whose count times squared distance to its nearest centre is largest, so a
  // lone stray pixel does not take a group from a large area.
  const size_t k = std::min(static_cast<size_t>(settings.colours), colours.size());
  std::vector<Lab> centres;
  {
    size_t first = 0;
    for (size_t i = 1; i < colours.size(); ++i)
      if (colours[i].weight > colours[first].weight) first = i;
    centres.push_back(colours[first].lab);
    std::vector<double> nearest(colours.size());
    for (size_t i = 0; i < colours.size(); ++i) nearest[i] = Distance2(colours[i].lab, centres[0]);
    while (centres.size() < k) {
      size_t pick = 0;
      double score = -1;
      // For example, 300 beads at distance 10 score 300 x 100 = 30000 and beat one bead at
      // distance 100 with 10000. A colour that is already a centre scores 0, and a best score of 0
      // ends the search with fewer centres.
      for (size_t i = 0; i < colours.size(); ++i)
        if (colours[i].weight * nearest[i] > score) pick = i, score = colours[i].weight * nearest[i];
      if (score <= 0) break;
      centres.push_back(colours[pick].lab);
      for (size_t i = 0; i < colours.size(); ++i) nearest[i] = std::min(nearest[i], Distance2(colours[i].lab, centres.back()));
    }
  }
  // K-means over the distinct colours: each goes to its nearest centre, the lower index on a tie,
  // then each centre moves to the mean of its colours.
  for (int round = 0; round < kMaxRounds; ++round) {
    bool moved = false;
    for (Colour& c : colours) {
      int best = 0;
      for (size_t j = 1; j < centres.size(); ++j)
        if (Distance2(c.lab, centres[j]) < Distance2(c.lab, centres[static_cast<size_t>(best)])) best = static_cast<int>(j);
      moved |= best != c.cluster;
      c.cluster = best;
    }
    if (!moved) break;
    std::vector<Lab> sum(centres.size());
    std::vector<double> weight(centres.size(), 0);
    // Weighted by bead count, so a centre is the mean of beads and not of distinct colours: 3
    // beads with L 40 and 1 with L 80 give 200 / 4 = 50, not 60.
    for (const Colour& c : colours) {
      Lab& s = sum[static_cast<size_t>(c.cluster)];
      s.L += c.weight * c.lab.L, s.a += c.weight * c.lab.a, s.b += c.weight * c.lab.b;
      weight[static_cast<size_t>(c.cluster)] += c.weight;
    }
    // A centre that lost all its colours stays where it is, which avoids dividing by zero.
    for (size_t j = 0; j < centres.size(); ++j)
      if (weight[j] > 0) centres[j] = {sum[j].L / weight[j], sum[j].a / weight[j], sum[j].b / weight[j]};
  }
  for (size_t i = 0; i < cells.size(); ++i)
    if (cells[i].bead) cells[i].group = colours[static_cast<size_t>(colourOfCell[i])].cluster;

  // Specks: a bead with no neighbour of its group among its eight joins the
  // group most of its neighbours have (the nearer colour on a tie). Decided on
  // the grid as it was, so the result does not depend on the scan order.
  {
    std::vector<int> merged(cells.size(), -1);
    for (int y = 0; y < H; ++y)
      for (int x = 0; x < W; ++x) {
        const Cell& c = at(x, y);
        if (!c.bead) continue;
        std::vector<int> count(centres.size(), 0);
        bool alone = true, neighbours = false;
        for (int dy = -1; dy <= 1; ++dy)
          for (int dx = -1; dx <= 1; ++dx) {
            const int nx = x + dx, ny = y + dy;
            if ((dx == 0 && dy == 0) || nx < 0 || ny < 0 || nx >= W || ny >= H || !at(nx, ny).bead) continue;
            neighbours = true;
            alone &= at(nx, ny).group != c.group;
            ++count[static_cast<size_t>(at(nx, ny).group)];
          }
        // A bead that touches no other bead has no group to join and keeps its own.
        if (!alone || !neighbours) continue;
        int best = -1;
        for (size_t g = 0; g < centres.size(); ++g) {
          if (count[g] == 0) continue;
          // With counts of 3, 1 and 3, groups 0 and 2 tie, and the one whose centre is nearer the
          // bead's own colour wins.
          if (best < 0 || count[g] > count[static_cast<size_t>(best)] ||
              (count[g] == count[static_cast<size_t>(best)] &&
               Distance2(c.lab, centres[g]) < Distance2(c.lab, centres[static_cast<size_t>(best)])))
            best = static_cast<int>(g);
        }
        merged[static_cast<size_t>(y) * W + x] = best;
      }
    for (size_t i = 0; i < cells.size(); ++i)
      if (merged[i] >= 0) cells[i].group = merged[i];
  }

  // Each group's colour is the mean of its beads in linear light.
  struct Made {
    int cluster = 0, beads = 0;
    double rgb[3] = {0, 0, 0};
  };
  std::vector<Made> made(centres.size());
  for (size_t g = 0; g < made.size(); ++g) made[g].cluster = static_cast<int>(g);
  // The start values lie outside the grid, so the first bead sets all four limits.
  int minX = W, minY = H, maxX = -1, maxY = -1;
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) {
      const Cell& c = at(x, y);
      if (!c.bead) continue;
      Made& m = made[static_cast<size_t>(c.group)];
      ++m.beads;
      for (int ch = 0; ch < 3; ++ch) m.rgb[ch] += c.rgb[ch];
      minX = std::min(minX, x), maxX = std::max(maxX, x), minY = std::min(minY, y), maxY = std::max(maxY, y);
    }
  // A group is empty when its centre lost its colours or its last bead was merged as a speck. It
  // must go before the boxes are numbered and the sums divided by `beads`.
  std::erase_if(made, [](const Made& m) { return m.beads == 0; });
  // Checked again because merging can leave a single group, as when a lone odd bead joins the
  // colour around it.
  if (made.size() < 2) return fail(oneColour);
  // Box 1 gets the largest group.
  std::stable_sort(made.begin(), made.end(), [](const Made& a, const Made& b) { return a.beads > b.beads; });

  ImportedPicture result;
  result.columns = maxX - minX + 1;
  result.rows = maxY - minY + 1;
  // Dropping and sorting groups changed their positions, so this leads from a cell's centre index
  // to its place in result.groups.
  std::vector<int> symbolOf(centres.size(), -1);
  std::unordered_map<std::string, int> namesUsed;
  for (size_t i = 0; i < made.size(); ++i) {
    ImportedPicture::Group g;
    // The limit of 8 colours keeps this within '1' to '8', one character per cell. Groups of equal
    // size stay in centre order through the stable sort.
    g.symbol = static_cast<char>('1' + i);
    g.r = ByteOfLinear(made[i].rgb[0] / made[i].beads);
    g.g = ByteOfLinear(made[i].rgb[1] / made[i].beads);
    g.b = ByteOfLinear(made[i].rgb[2] / made[i].beads);
    g.name = ColourName(g.r, g.g, g.b);
    // Several groups can be nearest to the same reference colour; they become "red", "red-2",
    // "red-3".
    if (int used = ++namesUsed[g.name]; used > 1) g.name.append(1, '-').append(std::to_string(used));
    g.beads = made[i].beads;
    result.beads += g.beads;
    symbolOf[static_cast<size_t>(made[i].cluster)] = static_cast<int>(i);
    result.groups.push_back(std::move(g));
  }

  std::string& text = result.levelText;
  text = "# Made from a picture: " + std::to_string(result.columns) + " x " + std::to_string(result.rows) + ", " +
         std::to_string(result.beads) + " beads in " + std::to_string(result.groups.size()) + " colour groups\n";
  text += "name " + settings.name + "\n";
  for (const auto& g : result.groups)
    text += std::string("group ") + g.symbol + " " + std::to_string(g.r) + " " + std::to_string(g.g) + " " +
            std::to_string(g.b) + " " + g.name + "\n";
  text += "grid\n";
  // Writes only the box around the remaining beads, so empty edges vanish while gaps inside stay
  // as dots.
  for (int y = minY; y <= maxY; ++y) {
    std::string row;
    for (int x = minX; x <= maxX; ++x) {
      const Cell& c = at(x, y);
      row += c.bead ? result.groups[static_cast<size_t>(symbolOf[static_cast<size_t>(c.group)])].symbol : '.';
    }
    text += row + "\n";
  }
  out = std::move(result);
  return true;
}

}  // namespace bq
