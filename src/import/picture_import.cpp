#include "import/picture_import.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <optional>
#include <unordered_map>

#include "import/script_text.h"
#include "import/utf8.h"

namespace bq {

namespace {

// A cell is a bead when at least this much of it is covered.
constexpr double kOpaqueCoverage = 0.5;
// The picture is read at most this many pixels on its long side.
constexpr int kWorkingSide = 1024;
// A colour is the background's when it is within the border colour's spread
// times this plus the margin (CIE76), never farther than the distance: a
// flat white surround takes only near-pure white, a noisy one its noise.
constexpr double kBackgroundSpreads = 3;
constexpr double kBackgroundMargin = 3;
constexpr double kBackgroundDistance = 12;
// The border colour is background when it covers at least this share of the border.
constexpr double kBackgroundShare = 0.6;
// The subject's extent leaves out at most this share of its weight at each
// side: a stray speck far from it does not make the grid coarser.
constexpr double kStrayShare = 0.001;
constexpr int kMaxRounds = 100;
// Groups whose colours are closer than this (CIE76) cannot be told apart on a
// box: one group.
constexpr double kSameColour = kPictureMinColourDifference;
// A group with fewer beads than this, or than this share of the picture's,
// does not earn a box.
constexpr int kMinGroupBeads = kPictureMinGroupBeads;
constexpr double kSmallGroupShare = 0.01;
// A blend's colour lies this far at least from either end of the way between
// two groups' colours, and off that way by at most this share of its length;
// at least this share of its beads have both groups within kBlendReach beads.
constexpr double kBlendAlong = 0.15;
constexpr double kBlendOffLine = 0.25;
constexpr double kBlendSeamShare = 0.5;
constexpr int kBlendReach = 2;
// The automatic width: beads across to start from, to go up to, the level's
// most and (when the picture allows) fewest beads, and the finer grid whose
// groups a level should keep.
constexpr int kAutoAcross = 16;
constexpr int kAutoMaxAcross = 24;
constexpr int kAutoMaxBeads = 300;
constexpr int kAutoMinBeads = 100;
constexpr int kAutoReferenceAcross = 32;

struct Lab {
  double L = 0, a = 0, b = 0;
};

double Distance2(const Lab& p, const Lab& q) {
  const double dL = p.L - q.L, da = p.a - q.a, db = p.b - q.b;
  return dL * dL + da * da + db * db;
}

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

unsigned char ByteOfLinear(double v) {
  v = std::clamp(v, 0.0, 1.0);
  const double c = v <= 0.0031308 ? v * 12.92 : 1.055 * std::pow(v, 1 / 2.4) - 0.055;
  return static_cast<unsigned char>(std::lround(c * 255));
}

// Linear sRGB (D65) to CIELAB.
Lab LabOfLinear(const double rgb[3]) {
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

struct Cell {
  bool bead = false;
  double rgb[3] = {0, 0, 0};  // linear, not premultiplied
  Lab lab;
  uint32_t key = 0;  // the colour as 8-bit sRGB, 0xRRGGBB
  int group = -1;
  bool background = false;  // left out as the picture's background
};

// The background as a blend's other end (ChoosePalette): a subject's edge
// against it may have been drawn smoothed into it.
constexpr int kBackgroundGroup = -2;

// Source columns (or rows) that output cell i covers, with the share of each.
struct Span {
  int first = 0;
  std::vector<double> weights;
};

std::vector<Span> Spans(int source, int cells) {
  std::vector<Span> out(static_cast<size_t>(cells));
  const double step = static_cast<double>(source) / cells;
  for (int i = 0; i < cells; ++i) {
    const double from = i * step, to = (i + 1) * step;
    Span& s = out[static_cast<size_t>(i)];
    s.first = static_cast<int>(std::floor(from));
    const int last = std::min(source - 1, static_cast<int>(std::ceil(to)) - 1);
    for (int p = s.first; p <= last; ++p)
      s.weights.push_back(std::min(to, p + 1.0) - std::max(from, static_cast<double>(p)));
  }
  return out;
}

// Colours close to no hue (chroma below this, a little more for dark
// colours, whose hue the eye hardly sees) are named by lightness alone.
constexpr double kGreyChroma = 10;
constexpr double kGreyChromaDark = 0.25;  // per unit of lightness below 40

struct NamedColour {
  const char* name;
  int r, g, b;
};
// Chromatic colours by the nearest of these; several for a name where its
// colours spread far (deep and muted greens, navy and bright blues).
constexpr NamedColour kColourNames[] = {
    {"red", 215, 40, 45},    {"red", 150, 25, 30},     {"orange", 245, 140, 30}, {"yellow", 245, 215, 50},
    {"lime", 160, 210, 60},  {"green", 50, 150, 60},   {"green", 113, 141, 91},  {"green", 30, 90, 40},
    {"teal", 30, 150, 150},  {"sky", 110, 180, 235},   {"blue", 40, 80, 200},    {"blue", 15, 20, 128},
    {"blue", 30, 120, 225},  {"blue", 65, 90, 150},  {"purple", 120, 60, 170}, {"lavender", 150, 140, 200}, {"pink", 240, 130, 180},
    {"pink", 250, 190, 200}, {"brown", 125, 75, 40},   {"tan", 210, 170, 120},
};

}  // namespace

double ColourDifference(int r1, int g1, int b1, int r2, int g2, int b2) {
  return std::sqrt(Distance2(LabOfBytes(r1, g1, b1), LabOfBytes(r2, g2, b2)));
}

std::string ColourName(int r, int g, int b) {
  const Lab c = LabOfBytes(r, g, b);
  if (std::hypot(c.a, c.b) < kGreyChroma + kGreyChromaDark * std::max(0.0, 40 - c.L)) return c.L > 88 ? "white" : c.L < 22 ? "black" : "grey";
  const NamedColour* best = &kColourNames[0];
  double bestD = -1;
  for (const NamedColour& n : kColourNames) {
    // Lightness counts half: a dark or light shade of a hue keeps the hue's name.
    const Lab p = LabOfBytes(n.r, n.g, n.b);
    const double dL = c.L - p.L, da = c.a - p.a, db = c.b - p.b;
    const double d = 0.5 * dL * dL + da * da + db * db;
    if (bestD < 0 || d < bestD) best = &n, bestD = d;
  }
  return best->name;
}

namespace {

// The picture as beads: one cell per bead place, row by row.
struct Grid {
  int W = 0, H = 0;
  std::vector<Cell> cells;
  bool hasBackground = false;
  Lab background;
  Cell& at(int x, int y) { return cells[static_cast<size_t>(y) * static_cast<size_t>(W) + static_cast<size_t>(x)]; }
  const Cell& at(int x, int y) const {
    return cells[static_cast<size_t>(y) * static_cast<size_t>(W) + static_cast<size_t>(x)];
  }
  bool inside(int x, int y) const { return x >= 0 && y >= 0 && x < W && y < H; }
};

// The colours under one cell, in bins of 16 levels per channel, so that the
// colour most of the cell has can be found even where noise spreads it.
class ColourBins {
 public:
  ColourBins() : weight_(kBins, 0), sum_(kBins * 3, 0) {}
  void Add(const unsigned char* p, double w, const std::array<double, 256>& lin) {
    const size_t bin = Bin(p[0] >> 4, p[1] >> 4, p[2] >> 4);
    if (weight_[bin] == 0) touched_.push_back(bin);
    weight_[bin] += w;
    for (size_t c = 0; c < 3; ++c) sum_[bin * 3 + c] += w * lin[p[c]];
  }
  // The mean (linear light) of the bins around the bin whose neighbourhood
  // weighs most: the cell's dominant colour, not the mean of all it covers.
  void Dominant(double rgb[3]) const {
    size_t best = touched_.front();
    double bestWeight = -1;
    for (size_t bin : touched_) {
      double w = 0;
      Around(bin, [&](size_t b) { w += weight_[b]; });
      if (w > bestWeight) best = bin, bestWeight = w;  // the first of equals: fixed by reading order
    }
    double sum[3] = {0, 0, 0};
    Around(best, [&](size_t b) {
      for (size_t c = 0; c < 3; ++c) sum[c] += sum_[b * 3 + c];
    });
    for (size_t c = 0; c < 3; ++c) rgb[c] = sum[c] / bestWeight;
  }
  bool Empty() const { return touched_.empty(); }
  void Clear() {
    for (size_t bin : touched_) {
      weight_[bin] = 0;
      for (size_t c = 0; c < 3; ++c) sum_[bin * 3 + c] = 0;
    }
    touched_.clear();
  }

 private:
  static constexpr size_t kBins = 16 * 16 * 16;
  static size_t Bin(int r, int g, int b) { return static_cast<size_t>((r << 8) | (g << 4) | b); }
  template <class F>
  void Around(size_t bin, F&& f) const {
    const int r = static_cast<int>(bin >> 8), g = static_cast<int>((bin >> 4) & 15), b = static_cast<int>(bin & 15);
    for (int i = std::max(0, r - 1); i <= std::min(15, r + 1); ++i)
      for (int j = std::max(0, g - 1); j <= std::min(15, g + 1); ++j)
        for (int k = std::max(0, b - 1); k <= std::min(15, b + 1); ++k)
          if (weight_[Bin(i, j, k)] > 0) f(Bin(i, j, k));
  }
  std::vector<double> weight_, sum_;
  std::vector<size_t> touched_;
};

// Stage 1: the subject. The picture is read at most kWorkingSide pixels on
// its long side (an area mean, so a large photo costs no more than a small
// one). When one colour covers most of the border, the pixels of that colour
// joined to the border are background: the tolerance follows the border's
// own spread, so a flat white surround stops at a pale beard or face drawn
// without an outline, and a photo's noisy backdrop still goes as a whole.
// The subject is what is left; its extent, trimmed of stray specks, is what
// the grid is sized from.
struct Subject {
  int W = 0, H = 0;
  std::vector<unsigned char> rgba;  // the working pixels, straight alpha
  std::vector<unsigned char> background;  // 1 where a pixel is the background
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // the subject's extent, end exclusive; empty when nothing shows
  bool hasBackground = false;
  Lab backgroundLab;
  const unsigned char* at(int x, int y) const {
    return rgba.data() + (static_cast<size_t>(y) * static_cast<size_t>(W) + static_cast<size_t>(x)) * 4;
  }
  // How much of a pixel is subject: its alpha, none for background.
  double weight(int x, int y) const {
    return background[static_cast<size_t>(y) * static_cast<size_t>(W) + static_cast<size_t>(x)] ? 0 : at(x, y)[3] / 255.0;
  }
};

// The working copy: the picture as it is when small enough, else its area
// mean with colours weighted by alpha.
void ReadWorking(const PixelImage& image, Subject& s) {
  const int w = image.width, h = image.height;
  const double scale = std::min(1.0, static_cast<double>(kWorkingSide) / std::max(w, h));
  s.W = std::max(1, static_cast<int>(std::lround(w * scale)));
  s.H = std::max(1, static_cast<int>(std::lround(h * scale)));
  s.rgba.assign(static_cast<size_t>(s.W) * static_cast<size_t>(s.H) * 4, 0);
  if (s.W == w && s.H == h) {
    std::copy(image.rgba, image.rgba + s.rgba.size(), s.rgba.begin());
    return;
  }
  const std::vector<Span> xs = Spans(w, s.W), ys = Spans(h, s.H);
  for (int cy = 0; cy < s.H; ++cy)
    for (int cx = 0; cx < s.W; ++cx) {
      const Span& sy = ys[static_cast<size_t>(cy)];
      const Span& sx = xs[static_cast<size_t>(cx)];
      double area = 0, alpha = 0, sum[3] = {0, 0, 0};
      for (size_t j = 0; j < sy.weights.size(); ++j) {
        const unsigned char* row = image.rgba + (static_cast<size_t>(sy.first) + j) * static_cast<size_t>(w) * 4;
        for (size_t i = 0; i < sx.weights.size(); ++i) {
          const unsigned char* p = row + (static_cast<size_t>(sx.first) + i) * 4;
          const double wt = sy.weights[j] * sx.weights[i], a = wt * p[3];
          area += wt, alpha += a;
          for (int c = 0; c < 3; ++c) sum[c] += a * p[c];
        }
      }
      unsigned char* q = s.rgba.data() + (static_cast<size_t>(cy) * static_cast<size_t>(s.W) + static_cast<size_t>(cx)) * 4;
      for (int c = 0; c < 3; ++c) q[c] = alpha > 0 ? static_cast<unsigned char>(std::lround(sum[c] / alpha)) : 0;
      q[3] = static_cast<unsigned char>(std::lround(alpha / area));
    }
}

// Marks the background (see Subject). True when there is one.
bool FindBackground(Subject& s) {
  const int W = s.W, H = s.H;
  s.background.assign(static_cast<size_t>(W) * static_cast<size_t>(H), 0);
  // A picture that is all border has no subject to keep apart from it.
  if (W <= 2 || H <= 2) return false;
  std::vector<int> border;
  int borderPixels = 0;
  ColourBins bins;
  const auto& lin = LinearOfByte();
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x)
      if (x == 0 || y == 0 || x == W - 1 || y == H - 1) {
        ++borderPixels;
        if (s.at(x, y)[3] >= 128) {
          border.push_back(y * W + x);
          bins.Add(s.at(x, y), 1, lin);
        }
      }
  if (border.empty()) return false;
  double mode[3];
  bins.Dominant(mode);
  const Lab bg = LabOfLinear(mode);
  auto lab = [&](int i) {
    const unsigned char* p = s.rgba.data() + static_cast<size_t>(i) * 4;
    return LabOfBytes(p[0], p[1], p[2]);
  };
  // The border colour's spread: the root mean square distance of the border
  // pixels near it.
  const double near2 = kBackgroundDistance * kBackgroundDistance;
  double spread2 = 0;
  int near = 0;
  for (int i : border)
    if (const double d2 = Distance2(lab(i), bg); d2 < near2) spread2 += d2, ++near;
  if (near == 0) return false;
  const double tolerance =
      std::clamp(kBackgroundSpreads * std::sqrt(spread2 / near) + kBackgroundMargin, kBackgroundMargin, kBackgroundDistance);
  const double tol2 = tolerance * tolerance;
  auto isBackground = [&](int i) {
    return s.rgba[static_cast<size_t>(i) * 4 + 3] >= 128 && Distance2(lab(i), bg) < tol2;
  };
  std::vector<int> stack;
  for (int i : border)
    if (isBackground(i)) stack.push_back(i);
  if (static_cast<double>(stack.size()) < kBackgroundShare * borderPixels) return false;
  for (int i : stack) s.background[static_cast<size_t>(i)] = 1;
  while (!stack.empty()) {
    const int j = stack.back();
    stack.pop_back();
    const int x = j % W, y = j / W;
    const int next[4][2] = {{x - 1, y}, {x + 1, y}, {x, y - 1}, {x, y + 1}};
    for (auto& q : next) {
      if (q[0] < 0 || q[1] < 0 || q[0] >= W || q[1] >= H) continue;
      const int k = q[1] * W + q[0];
      if (!s.background[static_cast<size_t>(k)] && isBackground(k)) {
        s.background[static_cast<size_t>(k)] = 1;
        stack.push_back(k);
      }
    }
  }
  s.hasBackground = true;
  s.backgroundLab = bg;
  return true;
}

// The rows (or columns) the subject spans, less a stray speck's worth at
// either end: `weights` is the subject's weight per row.
void Extent(const std::vector<double>& weights, int& first, int& end) {
  double total = 0;
  for (double w : weights) total += w;
  first = 0, end = 0;
  if (total <= 0) return;
  const double stray = kStrayShare * total;
  end = static_cast<int>(weights.size());
  for (double cut = 0; first < end && cut + weights[static_cast<size_t>(first)] <= stray;) cut += weights[static_cast<size_t>(first++)];
  for (double cut = 0; end > first && cut + weights[static_cast<size_t>(end - 1)] <= stray;) cut += weights[static_cast<size_t>(--end)];
}

Subject FindSubject(const PixelImage& image) {
  Subject s;
  ReadWorking(image, s);
  FindBackground(s);
  std::vector<double> rows(static_cast<size_t>(s.H), 0), columns(static_cast<size_t>(s.W), 0);
  for (int y = 0; y < s.H; ++y)
    for (int x = 0; x < s.W; ++x) {
      const double w = s.weight(x, y);
      rows[static_cast<size_t>(y)] += w, columns[static_cast<size_t>(x)] += w;
    }
  Extent(columns, s.x0, s.x1);
  Extent(rows, s.y0, s.y1);
  return s;
}

// Stage 2: the subject's extent as at most `n` cells across and down,
// keeping its aspect. A cell is a bead when at least half of it is subject
// (alpha weighted); its colour is the dominant colour of the subject under
// it, so a bead on an edge takes one side's colour instead of a blend that the
// picture does not have. A cell mostly of background is marked so.
Grid Downscale(const Subject& s, int n) {
  const int w = std::max(1, s.x1 - s.x0), h = std::max(1, s.y1 - s.y0);
  const double scale = std::min({1.0, static_cast<double>(n) / w, static_cast<double>(n) / h});
  Grid grid;
  grid.W = std::clamp(static_cast<int>(std::lround(w * scale)), 1, n);
  grid.H = std::clamp(static_cast<int>(std::lround(h * scale)), 1, n);
  grid.cells.resize(static_cast<size_t>(grid.W) * static_cast<size_t>(grid.H));
  grid.hasBackground = s.hasBackground;
  grid.background = s.backgroundLab;
  if (s.x1 <= s.x0 || s.y1 <= s.y0) return grid;
  const std::vector<Span> xs = Spans(w, grid.W), ys = Spans(h, grid.H);
  const auto& lin = LinearOfByte();
  ColourBins bins;
  for (int cy = 0; cy < grid.H; ++cy) {
    for (int cx = 0; cx < grid.W; ++cx) {
      double area = 0, cover = 0, backdrop = 0;
      const Span& sy = ys[static_cast<size_t>(cy)];
      const Span& sx = xs[static_cast<size_t>(cx)];
      bins.Clear();
      for (size_t j = 0; j < sy.weights.size(); ++j) {
        const int py = s.y0 + sy.first + static_cast<int>(j);
        for (size_t i = 0; i < sx.weights.size(); ++i) {
          const int px = s.x0 + sx.first + static_cast<int>(i);
          const double wt = sy.weights[j] * sx.weights[i];
          const double a = wt * s.weight(px, py);
          area += wt;
          cover += a;
          if (s.background[static_cast<size_t>(py) * static_cast<size_t>(s.W) + static_cast<size_t>(px)]) backdrop += wt;
          if (a > 0) bins.Add(s.at(px, py), a, lin);
        }
      }
      Cell& cell = grid.at(cx, cy);
      if (area <= 0 || cover / area < kOpaqueCoverage || bins.Empty()) {
        cell.background = area > 0 && backdrop / area >= kOpaqueCoverage;
        continue;
      }
      cell.bead = true;
      bins.Dominant(cell.rgb);
      unsigned char bytes[3];
      for (int c = 0; c < 3; ++c) bytes[c] = ByteOfLinear(cell.rgb[c]);
      // Colours are compared as the file will store them, so equal bytes are one colour.
      cell.key = (static_cast<uint32_t>(bytes[0]) << 16) | (static_cast<uint32_t>(bytes[1]) << 8) | bytes[2];
      cell.lab = LabOfBytes(bytes[0], bytes[1], bytes[2]);
    }
  }
  return grid;
}

// K-means in CIELAB over the distinct colours, from a deterministic
// farthest-point start: the commonest colour, then each time the colour whose
// count times squared distance to its nearest centre is largest, so a lone
// stray pixel does not take a group from a large area. Sets each bead's group.
void Cluster(Grid& grid, int maxGroups) {
  struct Colour {
    Lab lab;
    double weight = 0;
    int cluster = -1;
  };
  std::vector<Colour> colours;
  std::unordered_map<uint32_t, int> colourOf;
  std::vector<int> colourOfCell(grid.cells.size(), -1);
  for (size_t i = 0; i < grid.cells.size(); ++i) {
    if (!grid.cells[i].bead) continue;
    auto [it, added] = colourOf.emplace(grid.cells[i].key, static_cast<int>(colours.size()));
    if (added) colours.push_back({grid.cells[i].lab, 0, -1});
    colours[static_cast<size_t>(it->second)].weight += 1;
    colourOfCell[i] = it->second;
  }
  const size_t k = std::min(static_cast<size_t>(maxGroups), colours.size());
  std::vector<Lab> centres;
  size_t first = 0;
  for (size_t i = 1; i < colours.size(); ++i)
    if (colours[i].weight > colours[first].weight) first = i;
  centres.push_back(colours[first].lab);
  std::vector<double> nearest(colours.size());
  for (size_t i = 0; i < colours.size(); ++i) nearest[i] = Distance2(colours[i].lab, centres[0]);
  while (centres.size() < k) {
    size_t pick = 0;
    double score = -1;
    for (size_t i = 0; i < colours.size(); ++i)
      if (colours[i].weight * nearest[i] > score) pick = i, score = colours[i].weight * nearest[i];
    if (score <= 0) break;
    centres.push_back(colours[pick].lab);
    for (size_t i = 0; i < colours.size(); ++i) nearest[i] = std::min(nearest[i], Distance2(colours[i].lab, centres.back()));
  }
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
    for (const Colour& c : colours) {
      Lab& s = sum[static_cast<size_t>(c.cluster)];
      s.L += c.weight * c.lab.L, s.a += c.weight * c.lab.a, s.b += c.weight * c.lab.b;
      weight[static_cast<size_t>(c.cluster)] += c.weight;
    }
    for (size_t j = 0; j < centres.size(); ++j)
      if (weight[j] > 0) centres[j] = {sum[j].L / weight[j], sum[j].a / weight[j], sum[j].b / weight[j]};
  }
  for (size_t i = 0; i < grid.cells.size(); ++i)
    if (grid.cells[i].bead) grid.cells[i].group = colours[static_cast<size_t>(colourOfCell[i])].cluster;
}

// Each group's bead count and mean colour, for group ids 0 .. count-1.
struct GroupStats {
  std::vector<int> beads;
  std::vector<Lab> centre;
  int total = 0;
};

GroupStats Measure(const Grid& grid, int count) {
  GroupStats s;
  s.beads.assign(static_cast<size_t>(count), 0);
  s.centre.assign(static_cast<size_t>(count), Lab{});
  for (const Cell& c : grid.cells) {
    if (!c.bead) continue;
    const size_t g = static_cast<size_t>(c.group);
    ++s.beads[g];
    ++s.total;
    s.centre[g].L += c.lab.L, s.centre[g].a += c.lab.a, s.centre[g].b += c.lab.b;
  }
  for (size_t g = 0; g < s.beads.size(); ++g)
    if (const double n = s.beads[g]; n > 0) s.centre[g] = {s.centre[g].L / n, s.centre[g].a / n, s.centre[g].b / n};
  return s;
}

// Whether group b is a blend of groups a and c (c may be the background):
// its colour lies on the way from a's to c's, and most of its beads stand
// where a and c meet (a thin seam, not a band of its own as in a gradient).
bool IsBlend(const Grid& grid, const GroupStats& s, int a, int b, int c) {
  const Lab &A = s.centre[static_cast<size_t>(a)], &B = s.centre[static_cast<size_t>(b)];
  const Lab& C = c == kBackgroundGroup ? grid.background : s.centre[static_cast<size_t>(c)];
  const double ac[3] = {C.L - A.L, C.a - A.a, C.b - A.b}, ab[3] = {B.L - A.L, B.a - A.a, B.b - A.b};
  const double length2 = ac[0] * ac[0] + ac[1] * ac[1] + ac[2] * ac[2];
  if (length2 <= 0) return false;
  const double t = (ab[0] * ac[0] + ab[1] * ac[1] + ab[2] * ac[2]) / length2;
  if (t < kBlendAlong || t > 1 - kBlendAlong) return false;
  const Lab onLine{A.L + t * ac[0], A.a + t * ac[1], A.b + t * ac[2]};
  if (Distance2(B, onLine) > kBlendOffLine * kBlendOffLine * length2) return false;
  int seam = 0;
  for (int y = 0; y < grid.H; ++y)
    for (int x = 0; x < grid.W; ++x) {
      if (!grid.at(x, y).bead || grid.at(x, y).group != b) continue;
      bool nearA = false, nearC = false;
      for (int dy = -kBlendReach; dy <= kBlendReach; ++dy)
        for (int dx = -kBlendReach; dx <= kBlendReach; ++dx) {
          if (!grid.inside(x + dx, y + dy)) continue;
          const Cell& n = grid.at(x + dx, y + dy);
          nearA |= n.bead && n.group == a;
          nearC |= c == kBackgroundGroup ? n.background : n.bead && n.group == c;
        }
      seam += nearA && nearC;
    }
  return seam >= kBlendSeamShare * s.beads[static_cast<size_t>(b)];
}

// Moves every bead of group `from` to the nearest by colour of `into`.
void Reassign(Grid& grid, const GroupStats& s, int from, const std::vector<int>& into) {
  for (Cell& c : grid.cells) {
    if (!c.bead || c.group != from) continue;
    int best = into.front();
    for (int g : into)
      if (Distance2(c.lab, s.centre[static_cast<size_t>(g)]) < Distance2(c.lab, s.centre[static_cast<size_t>(best)])) best = g;
    c.group = best;
  }
}

// Stage 3: the groups. K-means proposes up to `maxGroups`; then, one at a
// time, a candidate merges into its nearest group when it looks like it, when
// it is a blend between two others, or when it is too small to matter, so the
// number of groups is what the picture has. Returns the groups' mean colours,
// ids renumbered 0 .. count-1.
std::vector<Lab> ChoosePalette(Grid& grid, int maxGroups) {
  Cluster(grid, maxGroups);
  const int count = maxGroups;
  for (;;) {
    const GroupStats s = Measure(grid, count);
    std::vector<int> live;
    for (int g = 0; g < count; ++g)
      if (s.beads[static_cast<size_t>(g)] > 0) live.push_back(g);
    // The smaller of two groups that look alike.
    int from = -1, into = -1;
    double closest = kSameColour * kSameColour;
    for (int a : live)
      for (int b : live)
        if (a < b && Distance2(s.centre[static_cast<size_t>(a)], s.centre[static_cast<size_t>(b)]) < closest) {
          closest = Distance2(s.centre[static_cast<size_t>(a)], s.centre[static_cast<size_t>(b)]);
          const bool aSmaller = s.beads[static_cast<size_t>(a)] < s.beads[static_cast<size_t>(b)];
          from = aSmaller ? a : b, into = aSmaller ? b : a;
        }
    if (from >= 0) {
      Reassign(grid, s, from, {into});
      continue;
    }
    // Live groups, the smallest first (the lower id first among equals).
    std::vector<int> bySize = live;
    std::stable_sort(bySize.begin(), bySize.end(),
                     [&](int a, int b) { return s.beads[static_cast<size_t>(a)] < s.beads[static_cast<size_t>(b)]; });
    // A blend: its beads go to whichever of the two groups each is nearer.
    bool merged = false;
    for (int b : bySize) {
      for (int a : live)
        for (int c : live)
          if (!merged && a < c && a != b && c != b && s.beads[static_cast<size_t>(a)] > s.beads[static_cast<size_t>(b)] &&
              s.beads[static_cast<size_t>(c)] > s.beads[static_cast<size_t>(b)] && IsBlend(grid, s, a, b, c)) {
            Reassign(grid, s, b, {a, c});
            merged = true;
          }
      // Or a smoothed edge between a group and the background: its beads join the group.
      for (int a : live)
        if (!merged && grid.hasBackground && a != b && s.beads[static_cast<size_t>(a)] > s.beads[static_cast<size_t>(b)] &&
            IsBlend(grid, s, a, b, kBackgroundGroup)) {
          Reassign(grid, s, b, {a});
          merged = true;
        }
      if (merged) break;
    }
    if (merged) continue;
    // Too small to earn a box; two groups are kept unless one has too few beads to be a group at all.
    const int smallest = s.beads[static_cast<size_t>(bySize.front())];
    if ((live.size() > 2 && smallest < kSmallGroupShare * s.total) || (live.size() > 1 && smallest < kMinGroupBeads)) {
      std::vector<int> others;
      for (int g : live)
        if (g != bySize.front()) others.push_back(g);
      Reassign(grid, s, bySize.front(), others);
      continue;
    }
    break;
  }
  // Renumber the groups left.
  const GroupStats s = Measure(grid, count);
  std::vector<int> id(static_cast<size_t>(count), -1);
  std::vector<Lab> centres;
  for (int g = 0; g < count; ++g)
    if (s.beads[static_cast<size_t>(g)] > 0) {
      id[static_cast<size_t>(g)] = static_cast<int>(centres.size());
      centres.push_back(s.centre[static_cast<size_t>(g)]);
    }
  for (Cell& c : grid.cells)
    if (c.bead) c.group = id[static_cast<size_t>(c.group)];
  return centres;
}

// Stage 4: a bead with no neighbour of its group among its eight joins the
// group most of its neighbours have (the nearer colour on a tie). Decided on
// the grid as it was, so the result does not depend on the scan order.
void MergeSpecks(Grid& grid, const std::vector<Lab>& centres) {
  std::vector<int> merged(grid.cells.size(), -1);
  for (int y = 0; y < grid.H; ++y)
    for (int x = 0; x < grid.W; ++x) {
      const Cell& c = grid.at(x, y);
      if (!c.bead) continue;
      std::vector<int> count(centres.size(), 0);
      bool alone = true, neighbours = false;
      for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
          const int nx = x + dx, ny = y + dy;
          if ((dx == 0 && dy == 0) || !grid.inside(nx, ny) || !grid.at(nx, ny).bead) continue;
          neighbours = true;
          alone &= grid.at(nx, ny).group != c.group;
          ++count[static_cast<size_t>(grid.at(nx, ny).group)];
        }
      if (!alone || !neighbours) continue;
      int best = -1;
      for (size_t g = 0; g < centres.size(); ++g) {
        if (count[g] == 0) continue;
        if (best < 0 || count[g] > count[static_cast<size_t>(best)] ||
            (count[g] == count[static_cast<size_t>(best)] &&
             Distance2(c.lab, centres[g]) < Distance2(c.lab, centres[static_cast<size_t>(best)])))
          best = static_cast<int>(g);
      }
      merged[static_cast<size_t>(y) * static_cast<size_t>(grid.W) + static_cast<size_t>(x)] = best;
    }
  for (size_t i = 0; i < grid.cells.size(); ++i)
    if (merged[i] >= 0) grid.cells[i].group = merged[i];
}

// A group's colour as the level file keeps it: the mean of its beads in
// linear light, as bytes.
struct GroupColour {
  int beads = 0;
  double rgb[3] = {0, 0, 0};
  unsigned char bytes[3] = {0, 0, 0};
  Lab lab;
};

std::vector<GroupColour> GroupColours(const Grid& grid, int groups) {
  std::vector<GroupColour> out(static_cast<size_t>(groups));
  for (const Cell& c : grid.cells) {
    if (!c.bead) continue;
    GroupColour& g = out[static_cast<size_t>(c.group)];
    ++g.beads;
    for (int ch = 0; ch < 3; ++ch) g.rgb[ch] += c.rgb[ch];
  }
  for (GroupColour& g : out) {
    if (g.beads == 0) continue;
    for (int ch = 0; ch < 3; ++ch) g.bytes[ch] = ByteOfLinear(g.rgb[ch] / g.beads);
    g.lab = LabOfBytes(g.bytes[0], g.bytes[1], g.bytes[2]);
  }
  return out;
}

// Stage 5: the groups as the boxes will show them. The speck merge and the
// means can leave a group with fewer than kMinGroupBeads beads, or two
// groups' colours closer than kSameColour; one at a time, such a group's
// beads join the group nearest each in colour, until every group holds its
// own.
void SettleGroups(Grid& grid, int groups) {
  for (;;) {
    const std::vector<GroupColour> colour = GroupColours(grid, groups);
    std::vector<int> live;
    for (int g = 0; g < groups; ++g)
      if (colour[static_cast<size_t>(g)].beads > 0) live.push_back(g);
    if (live.size() < 2) return;
    int from = -1;
    for (int g : live)
      if (colour[static_cast<size_t>(g)].beads < kMinGroupBeads &&
          (from < 0 || colour[static_cast<size_t>(g)].beads < colour[static_cast<size_t>(from)].beads))
        from = g;
    if (from < 0) {
      double closest = kSameColour * kSameColour;
      for (int a : live)
        for (int b : live)
          if (a < b) {
            const double d2 = Distance2(colour[static_cast<size_t>(a)].lab, colour[static_cast<size_t>(b)].lab);
            if (d2 < closest) closest = d2, from = colour[static_cast<size_t>(a)].beads < colour[static_cast<size_t>(b)].beads ? a : b;
          }
    }
    if (from < 0) return;
    for (Cell& c : grid.cells) {
      if (!c.bead || c.group != from) continue;
      int best = -1;
      for (int g : live)
        if (g != from && (best < 0 || Distance2(c.lab, colour[static_cast<size_t>(g)].lab) <
                                          Distance2(c.lab, colour[static_cast<size_t>(best)].lab)))
          best = g;
      c.group = best;
    }
  }
}

// Stage 6: the groups in box order (the most beads first), each coloured by
// the mean of its beads in linear light and named, and the level file's text
// of the grid cropped to its beads. False when fewer than two groups are left.
bool WriteLevelText(const Grid& grid, int groups, const std::string& name, ImportedPicture& out) {
  struct Made {
    int id = 0, beads = 0;
    double rgb[3] = {0, 0, 0};
  };
  std::vector<Made> made(static_cast<size_t>(groups));
  for (size_t g = 0; g < made.size(); ++g) made[g].id = static_cast<int>(g);
  int minX = grid.W, minY = grid.H, maxX = -1, maxY = -1;
  for (int y = 0; y < grid.H; ++y)
    for (int x = 0; x < grid.W; ++x) {
      const Cell& c = grid.at(x, y);
      if (!c.bead) continue;
      Made& m = made[static_cast<size_t>(c.group)];
      ++m.beads;
      for (int ch = 0; ch < 3; ++ch) m.rgb[ch] += c.rgb[ch];
      minX = std::min(minX, x), maxX = std::max(maxX, x), minY = std::min(minY, y), maxY = std::max(maxY, y);
    }
  std::erase_if(made, [](const Made& m) { return m.beads == 0; });
  if (made.size() < 2) return false;
  std::stable_sort(made.begin(), made.end(), [](const Made& a, const Made& b) { return a.beads > b.beads; });

  ImportedPicture result;
  result.columns = maxX - minX + 1;
  result.rows = maxY - minY + 1;
  std::vector<int> symbolOf(static_cast<size_t>(groups), -1);
  std::unordered_map<std::string, int> namesUsed;
  for (size_t i = 0; i < made.size(); ++i) {
    ImportedPicture::Group g;
    g.symbol = static_cast<char>('1' + i);
    g.r = ByteOfLinear(made[i].rgb[0] / made[i].beads);
    g.g = ByteOfLinear(made[i].rgb[1] / made[i].beads);
    g.b = ByteOfLinear(made[i].rgb[2] / made[i].beads);
    g.name = ColourName(g.r, g.g, g.b);
    if (int used = ++namesUsed[g.name]; used > 1) g.name.append(1, '-').append(std::to_string(used));
    g.beads = made[i].beads;
    result.beads += g.beads;
    symbolOf[static_cast<size_t>(made[i].id)] = static_cast<int>(i);
    result.groups.push_back(std::move(g));
  }

  std::string& text = result.levelText;
  text = "# Made from a picture: " + std::to_string(result.columns) + " x " + std::to_string(result.rows) + ", " +
         std::to_string(result.beads) + " beads in " + std::to_string(result.groups.size()) + " colour groups\n";
  text += "name " + name + "\n";
  for (const auto& g : result.groups)
    text += std::string("group ") + g.symbol + " " + std::to_string(g.r) + " " + std::to_string(g.g) + " " +
            std::to_string(g.b) + " " + g.name + "\n";
  text += "grid\n";
  for (int y = minY; y <= maxY; ++y) {
    std::string row;
    for (int x = minX; x <= maxX; ++x) {
      const Cell& c = grid.at(x, y);
      row += c.bead ? result.groups[static_cast<size_t>(symbolOf[static_cast<size_t>(c.group)])].symbol : '.';
    }
    text += row + "\n";
  }
  out = std::move(result);
  return true;
}

// The stages at one size: `n` beads across and down at most.
bool MakeLevel(const Subject& subject, int n, const PictureSettings& settings, ImportedPicture& out, std::string& error) {
  Grid grid = Downscale(subject, n);
  if (std::none_of(grid.cells.begin(), grid.cells.end(), [](const Cell& c) { return c.bead; })) {
    error = subject.hasBackground ? "the picture is all background: there is nothing to make beads of"
                                  : "every pixel of the picture is transparent: there is nothing to make beads of";
    return false;
  }
  const std::string oneColour = subject.hasBackground
                                    ? "the picture has one colour once its background is left out: nothing to sort into groups"
                                    : "the picture has one colour only: nothing to sort into groups";
  std::unordered_map<uint32_t, int> distinct;
  for (const Cell& c : grid.cells)
    if (c.bead && distinct.emplace(c.key, 0).second && distinct.size() > 1) break;
  if (distinct.size() < 2) {
    error = oneColour;
    return false;
  }
  const std::vector<Lab> centres = ChoosePalette(grid, settings.colours);
  MergeSpecks(grid, centres);
  SettleGroups(grid, static_cast<int>(centres.size()));
  if (!WriteLevelText(grid, static_cast<int>(centres.size()), settings.name, out)) {
    error = oneColour;
    return false;
  }
  out.width = n;
  return true;
}

// The size the automatic width picks: about kAutoAcross beads across (the
// cap on the long side scaled for a tall subject), raised step by step while
// a coarser grid loses a colour group that a finer one keeps, or leaves too
// few beads, and never past kAutoMaxBeads; lowered when even that is too many.
bool MakeLevelAtAutomaticWidth(const Subject& image, const PictureSettings& settings, ImportedPicture& out,
                               std::string& error) {
  const double tall =
      std::max(1.0, static_cast<double>(std::max(1, image.y1 - image.y0)) / std::max(1, image.x1 - image.x0));
  auto capFor = [&](int across) {
    return std::clamp(static_cast<int>(std::lround(across * tall)), kPictureMinWidth, kPictureMaxWidth);
  };
  ImportedPicture reference;
  if (!MakeLevel(image, capFor(kAutoReferenceAcross), settings, reference, error)) return false;
  std::string why;
  ImportedPicture first;
  if (MakeLevel(image, capFor(kAutoAcross), settings, first, why) && first.beads > kAutoMaxBeads) {
    // Too many beads already (a tall picture): fewer across until the level fits.
    for (int fewer = kAutoAcross - 1; fewer >= kPictureMinWidth; --fewer) {
      ImportedPicture smaller;
      if (!MakeLevel(image, capFor(fewer), settings, smaller, why)) break;
      first = std::move(smaller);
      if (first.beads <= kAutoMaxBeads) break;
    }
    out = std::move(first);
    return true;
  }
  // The first size that keeps the finer grid's groups (and enough beads);
  // short of that, the one with the most groups that fits; short of that,
  // the first that makes a level at all, then the finer grid itself.
  std::optional<ImportedPicture> fits, any;
  for (int across = kAutoAcross; across <= kAutoMaxAcross; across += 2) {
    ImportedPicture candidate;
    if (!MakeLevel(image, capFor(across), settings, candidate, why)) continue;
    const bool keeps = candidate.groups.size() >= reference.groups.size() &&
                       candidate.beads >= std::min(kAutoMinBeads, reference.beads);
    if (keeps && (candidate.beads <= kAutoMaxBeads || !fits)) {
      out = std::move(candidate);
      return true;
    }
    if (candidate.beads <= kAutoMaxBeads && (!fits || candidate.groups.size() > fits->groups.size())) fits = candidate;
    if (!any) any = std::move(candidate);
  }
  out = std::move(fits ? *fits : any ? *any : reference);
  return true;
}

}  // namespace

std::string LevelFileName(std::string_view wanted, size_t maxLetters) {
  std::string out;
  size_t letters = 0;
  bool gap = false;
  for (size_t at = 0, size = 1; at < wanted.size() && letters < maxLetters; at += size) {
    const int32_t cp = NextCodePoint(wanted, at, size);
    const bool ascii = (cp >= 'a' && cp <= 'z') || (cp >= 'A' && cp <= 'Z') || (cp >= '0' && cp <= '9') || cp == '_';
    // A mark goes with the letter kept just before it, and is no letter of its own.
    if (IsCombiningMark(cp) && !gap && !out.empty()) {
      out.append(wanted.substr(at, size));
      ++letters;
      continue;
    }
    if (!ascii && !IsScriptLetter(cp)) {
      gap = true;
      continue;
    }
    if (gap && !out.empty()) out += '-', ++letters;
    gap = false;
    if (letters >= maxLetters) break;
    out.append(wanted.substr(at, size));
    ++letters;
  }
  while (!out.empty() && (out.back() == '-' || out.back() == '_')) out.pop_back();
  while (!out.empty() && out.front() == '_') out.erase(out.begin());
  return out;
}

bool TypedLevelName(std::string_view typed, std::string& name, std::string& why) {
  size_t letters = 0;
  if (!EachCodePoint(typed, [&](uint32_t) { return ++letters <= kLevelNameMaxLetters; })) {
    why = letters > kLevelNameMaxLetters ? "a name is at most " + std::to_string(kLevelNameMaxLetters) + " letters"
                                         : "that name is not text this game can read";
    return false;
  }
  std::string made = LevelFileName(typed);
  if (made.empty()) {
    why = typed.empty() ? "a picture needs a name" : "a name needs a letter or a digit";
    return false;
  }
  name = std::move(made);
  return true;
}

bool ImportPicture(const PixelImage& image, const PictureSettings& settings, ImportedPicture& out, std::string& error) {
  auto fail = [&](std::string why) {
    error = std::move(why);
    return false;
  };
  if (settings.width != kPictureAutoWidth && (settings.width < kPictureMinWidth || settings.width > kPictureMaxWidth))
    return fail("the width must be " + std::to_string(kPictureMinWidth) + " to " + std::to_string(kPictureMaxWidth) +
                " beads, not " + std::to_string(settings.width));
  if (settings.colours < kPictureMinColours || settings.colours > kPictureMaxColours)
    return fail("the colours must be " + std::to_string(kPictureMinColours) + " to " +
                std::to_string(kPictureMaxColours) + " (one supply box each), not " + std::to_string(settings.colours));
  if (settings.name.empty() || LevelFileName(settings.name) != settings.name)
    return fail("the name \"" + settings.name + "\" is not a plain level name (letters of any script, digits, - and _)");
  if (image.width <= 0 || image.height <= 0 || !image.rgba) return fail("the picture is empty (no pixels)");
  if (static_cast<int64_t>(image.width) * image.height > kPictureMaxPixels)
    return fail("the picture is too large (" + std::to_string(image.width) + " x " + std::to_string(image.height) +
                " pixels; at most " + std::to_string(kPictureMaxPixels / 1'000'000) + " million)");
  ImportedPicture made;
  const Subject subject = FindSubject(image);
  const bool ok = settings.width == kPictureAutoWidth ? MakeLevelAtAutomaticWidth(subject, settings, made, error)
                                                      : MakeLevel(subject, settings.width, settings, made, error);
  if (ok) out = std::move(made);
  return ok;
}

}  // namespace bq
