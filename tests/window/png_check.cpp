// png_check FILE CHECK...: checks the pixels of a screenshot; exits 0 when
// every check holds, 1 when one fails, 2 on a usage or file error. One line
// per check on standard output, with what was measured.
//
// Regions are fractions of the image, x0,y0,x1,y1, y down from the top.
//   has:R,G,B,TOL,MIN[,x0,y0,x1,y1]   at least MIN pixels within TOL of the colour on every channel
//   bright:LUM,MIN[,x0,y0,x1,y1]      at least MIN pixels of luminance LUM (0..255) or more
//   varied:STD[,x0,y0,x1,y1]          the luminance's standard deviation is STD or more
//   like:OTHER.png,TOL,SHARE          at most SHARE of the pixels differ from OTHER's by more than TOL
//                                     on a channel (the images the same size)
#include <stb_image.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Image {
  int w = 0, h = 0;
  const unsigned char* px = nullptr;
  const unsigned char* at(int x, int y) const { return px + (static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)) * 3; }
};

struct Region {
  int x0, y0, x1, y1;
};

std::vector<double> Numbers(const std::string& s) {
  std::vector<double> out;
  std::stringstream in(s);
  std::string item;
  while (std::getline(in, item, ',')) out.push_back(std::atof(item.c_str()));
  return out;
}

// The region from the numbers at `from` (four fractions), or the whole image.
bool RegionOf(const Image& img, const std::vector<double>& n, size_t from, Region& r) {
  r = {0, 0, img.w, img.h};
  if (n.size() == from) return true;
  if (n.size() != from + 4) return false;
  r = {static_cast<int>(n[from] * img.w), static_cast<int>(n[from + 1] * img.h), static_cast<int>(n[from + 2] * img.w),
       static_cast<int>(n[from + 3] * img.h)};
  return r.x0 >= 0 && r.y0 >= 0 && r.x1 <= img.w && r.y1 <= img.h && r.x0 < r.x1 && r.y0 < r.y1;
}

double Luma(const unsigned char* p) { return 0.299 * p[0] + 0.587 * p[1] + 0.114 * p[2]; }

// 1 pass, 0 fail, -1 malformed.
int Check(const Image& img, const std::string& check) {
  size_t colon = check.find(':');
  if (colon == std::string::npos) return -1;
  std::string kind = check.substr(0, colon);
  std::vector<double> n = Numbers(check.substr(colon + 1));
  Region r;
  if (kind == "has") {
    if (n.size() < 5 || !RegionOf(img, n, 5, r)) return -1;
    long count = 0;
    for (int y = r.y0; y < r.y1; ++y)
      for (int x = r.x0; x < r.x1; ++x) {
        const unsigned char* p = img.at(x, y);
        bool near = true;
        for (int k = 0; k < 3; ++k) near = near && std::fabs(p[k] - n[static_cast<size_t>(k)]) <= n[3];
        count += near;
      }
    std::printf("%s %s: %ld pixels\n", double(count) >= n[4] ? "pass" : "FAIL", check.c_str(), count);
    return double(count) >= n[4];
  }
  if (kind == "bright") {
    if (n.size() < 2 || !RegionOf(img, n, 2, r)) return -1;
    long count = 0;
    for (int y = r.y0; y < r.y1; ++y)
      for (int x = r.x0; x < r.x1; ++x) count += Luma(img.at(x, y)) >= n[0];
    std::printf("%s %s: %ld pixels\n", double(count) >= n[1] ? "pass" : "FAIL", check.c_str(), count);
    return double(count) >= n[1];
  }
  if (kind == "like") {
    const std::string args = check.substr(colon + 1);
    const size_t comma = args.find(',');
    n = Numbers(comma == std::string::npos ? "" : args.substr(comma + 1));
    if (n.size() != 2) return -1;
    const std::string other = args.substr(0, comma);
    int w = 0, h = 0, channels = 0;
    unsigned char* data = stbi_load(other.c_str(), &w, &h, &channels, 3);
    if (!data || w != img.w || h != img.h) {
      std::printf("FAIL %s: %s\n", check.c_str(), data ? "another size" : stbi_failure_reason());
      stbi_image_free(data);
      return 0;
    }
    long count = 0;
    for (size_t i = 0, end = static_cast<size_t>(w) * static_cast<size_t>(h); i < end; ++i) {
      bool near = true;
      for (size_t k = 0; k < 3; ++k) near = near && std::abs(img.px[i * 3 + k] - data[i * 3 + k]) <= n[0];
      count += !near;
    }
    stbi_image_free(data);
    const double share = static_cast<double>(count) / (static_cast<double>(w) * static_cast<double>(h));
    std::printf("%s %s: %ld pixels differ (%.4f)\n", share <= n[1] ? "pass" : "FAIL", check.c_str(), count, share);
    return share <= n[1];
  }
  if (kind == "varied") {
    if (n.empty() || !RegionOf(img, n, 1, r)) return -1;
    double sum = 0, sq = 0;
    long count = 0;
    for (int y = r.y0; y < r.y1; ++y)
      for (int x = r.x0; x < r.x1; ++x) {
        double l = Luma(img.at(x, y));
        sum += l, sq += l * l, ++count;
      }
    double mean = sum / static_cast<double>(count);
    double sd = std::sqrt(std::max(0.0, sq / static_cast<double>(count) - mean * mean));
    std::printf("%s %s: deviation %.1f\n", sd >= n[0] ? "pass" : "FAIL", check.c_str(), sd);
    return sd >= n[0];
  }
  return -1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: png_check FILE CHECK...\n");
    return 2;
  }
  Image img;
  int channels = 0;
  unsigned char* data = stbi_load(argv[1], &img.w, &img.h, &channels, 3);
  if (!data) {
    std::fprintf(stderr, "png_check: cannot read %s: %s\n", argv[1], stbi_failure_reason());
    return 2;
  }
  img.px = data;
  std::printf("%s: %dx%d\n", argv[1], img.w, img.h);
  int failed = 0;
  for (int i = 2; i < argc; ++i) {
    int r = Check(img, argv[i]);
    if (r < 0) {
      std::fprintf(stderr, "png_check: malformed check '%s'\n", argv[i]);
      stbi_image_free(data);
      return 2;
    }
    failed += r == 0;
  }
  stbi_image_free(data);
  return failed ? 1 : 0;
}
