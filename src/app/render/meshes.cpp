#include "app/render/meshes.h"

#include <cmath>
#include <functional>
#include <string>

#include "platform/math.h"

namespace bq::gfx {

namespace {

struct Tint {
  uint8_t r = 0, g = 0, b = 0, mix = 0;
};
constexpr Tint kPlain{};
constexpr Tint Dark(uint8_t mix) { return {0, 0, 0, mix}; }
constexpr Tint Light(uint8_t mix) { return {255, 255, 255, mix}; }
constexpr Tint Solid(uint8_t r, uint8_t g, uint8_t b) { return {r, g, b, 255}; }

// One point of a profile turned about the y axis: radius, height, the
// outward normal in the (radius, height) plane, and its tint.
struct ProfilePoint {
  float r, y, nr, ny;
  Tint tint = kPlain;
};

class Builder {
 public:
  uint16_t Vertex(Vector3 p, Vector3 n, Tint t) {
    n = n.normalized();
    mesh_.vertices.push_back({{p.x, p.y, p.z}, {n.x, n.y, n.z}, {t.r, t.g, t.b, t.mix}});
    return static_cast<uint16_t>(mesh_.vertices.size() - 1);
  }
  void Tri(uint16_t a, uint16_t b, uint16_t c) {
    mesh_.indices.insert(mesh_.indices.end(), {a, b, c});
  }
  // Corners in order around the face.
  void Quad(uint16_t a, uint16_t b, uint16_t c, uint16_t d) {
    Tri(a, b, c);
    Tri(a, c, d);
  }
  void FlatQuad(Vector3 a, Vector3 b, Vector3 c, Vector3 d, Vector3 n, Tint t) {
    Quad(Vertex(a, n, t), Vertex(b, n, t), Vertex(c, n, t), Vertex(d, n, t));
  }
  // Faces of an axis-aligned box; `inward` turns the normals in (inner walls).
  // Faces: 0 -x, 1 +x, 2 -y, 3 +y, 4 -z, 5 +z.
  void Box(Vector3 lo, Vector3 hi, Tint t, unsigned faces = 0x3f, bool inward = false) {
    float s = inward ? -1.0f : 1.0f;
    auto P = [&](int x, int y, int z) { return Vector3{x ? hi.x : lo.x, y ? hi.y : lo.y, z ? hi.z : lo.z}; };
    if (faces & 1) FlatQuad(P(0, 0, 0), P(0, 1, 0), P(0, 1, 1), P(0, 0, 1), Vector3{-s, 0, 0}, t);
    if (faces & 2) FlatQuad(P(1, 0, 0), P(1, 1, 0), P(1, 1, 1), P(1, 0, 1), Vector3{s, 0, 0}, t);
    if (faces & 4) FlatQuad(P(0, 0, 0), P(1, 0, 0), P(1, 0, 1), P(0, 0, 1), Vector3{0, -s, 0}, t);
    if (faces & 8) FlatQuad(P(0, 1, 0), P(1, 1, 0), P(1, 1, 1), P(0, 1, 1), Vector3{0, s, 0}, t);
    if (faces & 16) FlatQuad(P(0, 0, 0), P(1, 0, 0), P(1, 1, 0), P(0, 1, 0), Vector3{0, 0, -s}, t);
    if (faces & 32) FlatQuad(P(0, 0, 1), P(1, 0, 1), P(1, 1, 1), P(0, 1, 1), Vector3{0, 0, s}, t);
  }
  // A surface of revolution about y with smooth normals; consecutive profile
  // points are joined by a band of quads.
  void Lathe(const std::vector<ProfilePoint>& profile, int segments, float phase = 0) {
    std::vector<uint16_t> prev, cur;
    for (const ProfilePoint& p : profile) {
      cur.clear();
      for (int s = 0; s < segments; ++s) {
        float a = (static_cast<float>(s) + phase) / static_cast<float>(segments) * 2 * Mathf::PI;
        float c = std::cos(a), si = std::sin(a);
        cur.push_back(Vertex({p.r * c, p.y, p.r * si}, {p.nr * c, p.ny, p.nr * si}, p.tint));
      }
      if (!prev.empty())
        for (int s = 0; s < segments; ++s) {
          int n = (s + 1) % segments;
          Quad(prev[static_cast<size_t>(s)], prev[static_cast<size_t>(n)], cur[static_cast<size_t>(n)],
               cur[static_cast<size_t>(s)]);
        }
      prev = cur;
    }
  }
  // A closed disc (fan) at height y facing up or down.
  void Cap(float r, float y, bool up, int segments, Tint t, float phase = 0) {
    Vector3 n{0, up ? 1.0f : -1.0f, 0};
    uint16_t c = Vertex({0, y, 0}, n, t);
    std::vector<uint16_t> ring;
    for (int s = 0; s < segments; ++s) {
      float a = (static_cast<float>(s) + phase) / static_cast<float>(segments) * 2 * Mathf::PI;
      ring.push_back(Vertex({r * std::cos(a), y, r * std::sin(a)}, n, t));
    }
    for (int s = 0; s < segments; ++s) Tri(c, ring[static_cast<size_t>(s)], ring[static_cast<size_t>((s + 1) % segments)]);
  }
  void Sphere(Vector3 centre, Vector3 radii, int segments, int rings, Tint t) {
    size_t first = mesh_.vertices.size();
    std::vector<ProfilePoint> profile;
    for (int i = 0; i <= rings; ++i) {
      float a = -Mathf::PI / 2 + Mathf::PI * static_cast<float>(i) / static_cast<float>(rings);
      profile.push_back({std::cos(a), std::sin(a), std::cos(a), std::sin(a), t});
    }
    Lathe(profile, segments);
    Map(first, [&](Vector3 p) { return centre + Vector3::Scale(p, radii); },
        [&](Vector3 n) { return Vector3{n.x / radii.x, n.y / radii.y, n.z / radii.z}; });
  }
  // Moves the vertices made since `first` (normals by their own map).
  void Map(size_t first, const std::function<Vector3(Vector3)>& point, const std::function<Vector3(Vector3)>& normal) {
    for (size_t i = first; i < mesh_.vertices.size(); ++i) {
      MeshVertex& v = mesh_.vertices[i];
      Vector3 p = point({v.position[0], v.position[1], v.position[2]});
      Vector3 n = normal({v.normal[0], v.normal[1], v.normal[2]}).normalized();
      v.position[0] = p.x, v.position[1] = p.y, v.position[2] = p.z;
      v.normal[0] = n.x, v.normal[1] = n.y, v.normal[2] = n.z;
    }
  }
  size_t mark() const { return mesh_.vertices.size(); }

  // Orders every triangle so that the side its normals point to is the front.
  // In the engine's left-handed axes a face seen from the front runs
  // counter-clockwise on screen when cross(b - a, c - a) points away from the
  // viewer, i.e. against the normal.
  MeshData Finish() {
    auto& v = mesh_.vertices;
    for (size_t i = 0; i + 2 < mesh_.indices.size(); i += 3) {
      auto P = [&](size_t k) {
        const MeshVertex& m = v[mesh_.indices[i + k]];
        return Vector3{m.position[0], m.position[1], m.position[2]};
      };
      auto N = [&](size_t k) {
        const MeshVertex& m = v[mesh_.indices[i + k]];
        return Vector3{m.normal[0], m.normal[1], m.normal[2]};
      };
      Vector3 face = Vector3::Cross(P(1) - P(0), P(2) - P(0));
      if (Vector3::Dot(face, N(0) + N(1) + N(2)) > 0) std::swap(mesh_.indices[i + 1], mesh_.indices[i + 2]);
    }
    return std::move(mesh_);
  }

 private:
  MeshData mesh_;
};

Vector3 SwapYZ(Vector3 p) { return {p.x, p.z, p.y}; }

MeshData Cube() {
  Builder b;
  b.Box({-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}, kPlain);
  return b.Finish();
}

// A fuse bead lying on its side's end: axis along z, from just under its
// centre to 0.3 above it (the number label floats at 0.35), with a hole.
// 8 sides and 32 triangles: software rasterisers are bound by vertex work.
MeshData Bead() {
  Builder b;
  const float R = 0.46f, hole = 0.17f, z0 = -0.05f, z1 = 0.3f;
  b.Lathe({{R, z0, 1, 0},
           {R, z1, 0.75f, 0.66f},
           {hole, z1 + 0.02f, -0.15f, 1, Dark(110)}},
          8, 0.5f);
  b.Map(0, SwapYZ, SwapYZ);
  return b.Finish();
}

// The bead styles a player may choose, in the round bead's place and size.
// Hexagonal: six flat sides that tile closer than discs.
MeshData HexBead() {
  Builder b;
  const float R = 0.5f, hole = 0.17f, z0 = -0.05f, z1 = 0.3f;
  for (int s = 0; s < 6; ++s) {
    const float a0 = static_cast<float>(s) / 6 * 2 * Mathf::PI, a1 = static_cast<float>(s + 1) / 6 * 2 * Mathf::PI;
    const float mid = (a0 + a1) / 2;
    const Vector3 out{std::cos(mid), 0, std::sin(mid)};
    const Vector3 p0{R * std::cos(a0), 0, R * std::sin(a0)}, p1{R * std::cos(a1), 0, R * std::sin(a1)};
    b.FlatQuad(p0 + Vector3{0, z0, 0}, p1 + Vector3{0, z0, 0}, p1 + Vector3{0, z1, 0}, p0 + Vector3{0, z1, 0}, out, kPlain);
  }
  b.Lathe({{R, z1, 0, 1}, {hole, z1 + 0.02f, -0.15f, 1, Dark(110)}}, 6);
  b.Map(0, SwapYZ, SwapYZ);
  return b.Finish();
}

// Square: a flat tile with its hole, the beads meeting edge to edge like a mosaic.
MeshData SquareBead() {
  Builder b;
  const float h = 0.45f, hole = 0.13f, z0 = -0.05f, z1 = 0.3f;
  b.Box({-h, z0, -h}, {h, z1, h}, kPlain, 0x33);
  // The top, a frame round a dark hole.
  b.FlatQuad({-h, z1, -h}, {h, z1, -h}, {h, z1, -hole}, {-h, z1, -hole}, {0, 1, 0}, Light(30));
  b.FlatQuad({-h, z1, hole}, {h, z1, hole}, {h, z1, h}, {-h, z1, h}, {0, 1, 0}, Light(30));
  b.FlatQuad({-h, z1, -hole}, {-hole, z1, -hole}, {-hole, z1, hole}, {-h, z1, hole}, {0, 1, 0}, Light(30));
  b.FlatQuad({hole, z1, -hole}, {h, z1, -hole}, {h, z1, hole}, {hole, z1, hole}, {0, 1, 0}, Light(30));
  b.FlatQuad({-hole, z1 - 0.01f, -hole}, {hole, z1 - 0.01f, -hole}, {hole, z1 - 0.01f, hole}, {-hole, z1 - 0.01f, hole},
             {0, 1, 0}, Dark(120));
  b.Map(0, SwapYZ, SwapYZ);
  return b.Finish();
}

// Stitched: a cross of thread on canvas, two flat stitches corner to corner.
MeshData StitchedBead() {
  Builder b;
  const float half = 0.56f, w = 0.12f, z0 = 0.06f, z1 = 0.2f;
  for (float turn : {45.0f, -45.0f}) {
    const size_t first = b.mark();
    // The upper stitch a little higher, so the two never fight over the same depth.
    const float lift = turn > 0 ? 0.03f : 0.0f;
    b.Box({-half, z0 + lift, -w}, {half, z1 + lift, w}, turn > 0 ? Light(25) : kPlain);
    const Quaternion q = Quaternion::Euler(0, turn, 0);
    b.Map(first, [q](Vector3 p) { return q * p; }, [q](Vector3 n) { return q * n; });
  }
  b.Map(0, SwapYZ, SwapYZ);
  return b.Finish();
}

// Only the top of the bead, a hexagon of 6 triangles whose dark centre stands
// for the hole: at a few pixels across its side is not seen.
MeshData SmallBead() {
  Builder b;
  const float R = 0.47f, z1 = 0.3f;
  uint16_t centre = b.Vertex({0, z1, 0}, {0, 1, 0}, Dark(150));
  for (int s = 0; s < 6; ++s) {
    float a = (static_cast<float>(s) + 0.5f) / 6 * 2 * Mathf::PI;
    b.Vertex({R * std::cos(a), z1, R * std::sin(a)}, {0.5f * std::cos(a), 1, 0.5f * std::sin(a)}, Dark(40));
  }
  for (int s = 0; s < 6; ++s) b.Tri(centre, static_cast<uint16_t>(1 + s), static_cast<uint16_t>(1 + (s + 1) % 6));
  b.Map(0, SwapYZ, SwapYZ);
  return b.Finish();
}

// An open crate of planks with dark seams, a light rim and a dark inside.
MeshData Crate() {
  Builder b;
  const float h = 0.5f, in = 0.42f, floorY = -0.15f;
  // Outer walls in three planks split by thin seams.
  const float bands[] = {-0.5f, -0.19f, -0.16f, 0.15f, 0.18f, 0.44f};
  for (int i = 0; i + 1 < 6; ++i) {
    bool seam = i % 2 == 1;
    Tint t = seam ? Dark(150) : kPlain;
    b.Box({-h, bands[i], -h}, {h, bands[i + 1], h}, t, 0x33);
  }
  // Corner posts, a little proud of the planks.
  for (int sx : {-1, 1})
    for (int sz : {-1, 1}) {
      Vector3 c{static_cast<float>(sx) * (h - 0.04f), 0, static_cast<float>(sz) * (h - 0.04f)};
      b.Box(c + Vector3{-0.055f, -0.5f, -0.055f}, c + Vector3{0.055f, 0.44f, 0.055f}, Dark(70), 0x33);
    }
  // Rim band and top.
  b.Box({-h, 0.44f, -h}, {h, 0.5f, h}, Light(60), 0x33);
  b.FlatQuad({-h, 0.5f, -h}, {h, 0.5f, -h}, {h, 0.5f, -in}, {-h, 0.5f, -in}, {0, 1, 0}, Light(80));
  b.FlatQuad({-h, 0.5f, in}, {h, 0.5f, in}, {h, 0.5f, h}, {-h, 0.5f, h}, {0, 1, 0}, Light(80));
  b.FlatQuad({-h, 0.5f, -in}, {-in, 0.5f, -in}, {-in, 0.5f, in}, {-h, 0.5f, in}, {0, 1, 0}, Light(80));
  b.FlatQuad({in, 0.5f, -in}, {h, 0.5f, -in}, {h, 0.5f, in}, {in, 0.5f, in}, {0, 1, 0}, Light(80));
  // Inside: walls facing in, and the floor the balls lie on.
  b.Box({-in, floorY, -in}, {in, 0.5f, in}, Dark(90), 0x33, true);
  b.FlatQuad({-in, floorY, -in}, {in, floorY, -in}, {in, floorY, in}, {-in, floorY, in}, {0, 1, 0}, Dark(120));
  return b.Finish();
}

// A tub that widens to the top, with a light rim and a dark inside.
MeshData Bin() {
  Builder b;
  const float top = 0.5f, bottom = 0.42f, in = 0.44f, floorY = -0.3f;
  auto wall = [&](float lo, float hi, float yLo, float yHi, Tint t, bool inward) {
    Vector3 c[4][2];
    const float sx[4] = {-1, 1, 1, -1}, sz[4] = {-1, -1, 1, 1};
    for (int i = 0; i < 4; ++i) {
      c[i][0] = {sx[i] * lo, yLo, sz[i] * lo};
      c[i][1] = {sx[i] * hi, yHi, sz[i] * hi};
    }
    for (int i = 0; i < 4; ++i) {
      int j = (i + 1) % 4;
      Vector3 mid = (c[i][0] + c[j][0] + c[i][1] + c[j][1]) * 0.25f;
      Vector3 out{mid.x, 0, mid.z};
      out = out.normalized() + Vector3{0, (hi - lo) / (yHi - yLo) * -1, 0};
      if (inward) out = -out;
      b.FlatQuad(c[i][0], c[j][0], c[j][1], c[i][1], out, t);
    }
  };
  wall(bottom, top * 0.985f, -0.5f, 0.36f, kPlain, false);
  wall(top * 0.985f, top, 0.36f, 0.5f, Light(90), false);
  wall(in * 0.9f, in, floorY, 0.5f, Dark(130), true);
  b.FlatQuad({-top, 0.5f, -top}, {top, 0.5f, -top}, {top, 0.5f, -in}, {-top, 0.5f, -in}, {0, 1, 0}, Light(110));
  b.FlatQuad({-top, 0.5f, in}, {top, 0.5f, in}, {top, 0.5f, top}, {-top, 0.5f, top}, {0, 1, 0}, Light(110));
  b.FlatQuad({-top, 0.5f, -in}, {-in, 0.5f, -in}, {-in, 0.5f, in}, {-top, 0.5f, in}, {0, 1, 0}, Light(110));
  b.FlatQuad({in, 0.5f, -in}, {top, 0.5f, -in}, {top, 0.5f, in}, {in, 0.5f, in}, {0, 1, 0}, Light(110));
  float f = in * 0.9f;
  b.FlatQuad({-f, floorY, -f}, {f, floorY, -f}, {f, floorY, f}, {-f, floorY, f}, {0, 1, 0}, Dark(160));
  return b.Finish();
}

MeshData Ball() {
  Builder b;
  b.Sphere({0, 0, 0}, {0.5f, 0.5f, 0.5f}, 10, 7, kPlain);
  return b.Finish();
}

// A coin: a disc about z, 1 across and 1 thick at unit scale, with a raised
// lighter centre on both faces.
MeshData Coin() {
  Builder b;
  const int n = 14;
  const Tint face{255, 236, 150, 90}, rim{150, 96, 0, 60};
  for (float side : {-1.0f, 1.0f}) {
    float y = 0.5f * side;
    b.Lathe({{0.5f, y, 0.6f, side * 0.8f, rim}, {0.38f, y, 0, side, kPlain}}, n);
    b.Cap(0.38f, y, side > 0, n, face);
  }
  b.Lathe({{0.5f, -0.5f, 1, 0, rim}, {0.5f, 0.5f, 1, 0, rim}}, n);
  b.Map(0, SwapYZ, SwapYZ);
  return b.Finish();
}

// Body and head of the character, feet at y 0, facing +z; what it wears on
// its head tells the characters apart (a hat, a cat's ears, a bear's, a
// robot's box head and aerial). Parts without a tint take the material colour.
MeshData CharacterBody(std::string_view who) {
  Builder b;
  const Tint skin = Solid(255, 216, 178), eye = Solid(40, 44, 66), cheek = Solid(255, 160, 150), belly = Light(70);
  // A rounded body: a short cylinder closed by a dome.
  b.Lathe({{0.0f, 0.24f, 0, -1},
           {0.30f, 0.26f, 0.4f, -1},
           {0.36f, 0.42f, 1, 0},
           {0.36f, 0.82f, 1, 0.1f},
           {0.30f, 1.02f, 0.7f, 0.7f},
           {0.16f, 1.12f, 0.3f, 1},
           {0.0f, 1.14f, 0, 1}},
          12);
  // A lighter belly patch on the front.
  b.Sphere({0, 0.62f, 0.26f}, {0.2f, 0.24f, 0.11f}, 10, 5, belly);
  if (who == "robot") {
    // A box head of light metal, a screen of a face, and an aerial with a lamp.
    b.Box({-0.3f, 1.16f, -0.27f}, {0.3f, 1.68f, 0.27f}, Light(150));
    b.Box({-0.22f, 1.26f, 0.27f}, {0.22f, 1.58f, 0.29f}, Solid(46, 60, 80), 0x20);
    for (float sx : {-1.0f, 1.0f}) b.Box({sx * 0.1f - 0.045f, 1.42f, 0.29f}, {sx * 0.1f + 0.045f, 1.5f, 0.3f}, Solid(120, 240, 255), 0x20);
    b.Box({-0.025f, 1.68f, -0.025f}, {0.025f, 1.84f, 0.025f}, Dark(120));
    b.Sphere({0, 1.88f, 0}, {0.06f, 0.06f, 0.06f}, 6, 4, Solid(255, 90, 80));
    return b.Finish();
  }
  const bool animal = who == "cat" || who == "bear";
  // An animal's face is of its fur (the material colour, lightened); the hatter's is skin.
  b.Sphere({0, 1.42f, 0}, {0.32f, 0.3f, 0.3f}, 12, 8, animal ? Light(60) : skin);
  for (float sx : {-1.0f, 1.0f}) {
    b.Sphere({sx * 0.115f, 1.45f, 0.268f}, {0.05f, 0.068f, 0.03f}, 8, 4, eye);
    b.Sphere({sx * 0.2f, 1.35f, 0.235f}, {0.055f, 0.035f, 0.03f}, 8, 3, cheek);
  }
  if (who == "cat") {
    // Pointed ears and a small nose.
    for (float sx : {-1.0f, 1.0f}) {
      const size_t first = b.mark();
      b.Lathe({{0.11f, 0.0f, 1, 0.3f}, {0.0f, 0.24f, 0.3f, 1}}, 4, 0.5f);
      b.Map(first, [sx](Vector3 p) { return Vector3{p.x * 0.9f + sx * 0.18f, p.y + 1.6f, p.z * 0.5f}; },
            [](Vector3 n) { return n; });
    }
    b.Sphere({0, 1.38f, 0.3f}, {0.035f, 0.025f, 0.02f}, 6, 3, Solid(230, 90, 110));
  } else if (who == "bear") {
    // Round ears and a light snout with a dark nose.
    for (float sx : {-1.0f, 1.0f}) b.Sphere({sx * 0.24f, 1.66f, -0.02f}, {0.1f, 0.1f, 0.06f}, 8, 5, kPlain);
    b.Sphere({0, 1.34f, 0.26f}, {0.12f, 0.08f, 0.07f}, 8, 4, Solid(240, 220, 196));
    b.Sphere({0, 1.37f, 0.33f}, {0.04f, 0.03f, 0.02f}, 6, 3, eye);
  } else {
    // A small hat brim and crown in the material colour.
    b.Lathe({{0.0f, 1.62f, 0, -1}, {0.3f, 1.63f, 0, -1}, {0.31f, 1.66f, 1, 0.3f}, {0.19f, 1.68f, 0.3f, 1},
             {0.18f, 1.8f, 1, 0.1f}, {0.1f, 1.86f, 0.4f, 1}, {0.0f, 1.87f, 0, 1}},
            12);
  }
  return b.Finish();
}

// An arm hanging from its shoulder at the origin, hand at the bottom.
MeshData CharacterArm() {
  Builder b;
  b.Lathe({{0.0f, 0.02f, 0, 1}, {0.085f, -0.02f, 0.7f, 0.7f}, {0.085f, -0.34f, 1, 0}}, 8);
  b.Sphere({0, -0.4f, 0}, {0.1f, 0.1f, 0.1f}, 8, 5, Solid(255, 216, 178));
  return b.Finish();
}

// A leg from the hip at the origin down to the ground, with a shoe.
MeshData CharacterLeg() {
  Builder b;
  const Tint trousers = Solid(62, 72, 112), shoe = Solid(46, 46, 56);
  b.Lathe({{0.11f, 0.0f, 1, 0, trousers}, {0.1f, -0.2f, 1, 0, trousers}, {0.0f, -0.2f, 0, -1, trousers}}, 8);
  b.Sphere({0, -0.22f, 0.05f}, {0.11f, 0.06f, 0.15f}, 8, 4, shoe);
  return b.Finish();
}

// The capacity marker: an arrow pointing along +x at the stack it marks.
MeshData Marker() {
  Builder b;
  b.Box({-0.9f, -0.06f, -0.08f}, {0.35f, 0.06f, 0.08f}, kPlain);
  uint16_t tipTop = b.Vertex({0.9f, 0.06f, 0}, {0, 1, 0}, kPlain);
  uint16_t l = b.Vertex({0.35f, 0.06f, -0.25f}, {0, 1, 0}, kPlain), r = b.Vertex({0.35f, 0.06f, 0.25f}, {0, 1, 0}, kPlain);
  b.Tri(tipTop, l, r);
  b.FlatQuad({0.35f, -0.06f, -0.25f}, {0.9f, -0.06f, 0}, {0.9f, 0.06f, 0}, {0.35f, 0.06f, -0.25f},
             Vector3{0.41f, 0, -0.91f}, kPlain);
  b.FlatQuad({0.35f, -0.06f, 0.25f}, {0.9f, -0.06f, 0}, {0.9f, 0.06f, 0}, {0.35f, 0.06f, 0.25f},
             Vector3{0.41f, 0, 0.91f}, kPlain);
  b.FlatQuad({0.35f, -0.06f, -0.25f}, {0.35f, -0.06f, 0.25f}, {0.35f, 0.06f, 0.25f}, {0.35f, 0.06f, -0.25f},
             Vector3{-1, 0, 0}, Dark(60));
  return b.Finish();
}

// The ground: only its top is ever seen, in a grid of quads so that the fog
// (per vertex) fades smoothly.
MeshData Ground() {
  Builder b;
  const int nx = kGroundCellsX, nz = kGroundCellsZ;
  std::vector<uint16_t> v;
  for (int z = 0; z <= nz; ++z)
    for (int x = 0; x <= nx; ++x)
      v.push_back(b.Vertex({static_cast<float>(x) / nx - 0.5f, 0.5f, static_cast<float>(z) / nz - 0.5f}, {0, 1, 0}, kPlain));
  for (int z = 0; z < nz; ++z)
    for (int x = 0; x < nx; ++x) {
      auto at = [&](int i, int k) { return v[static_cast<size_t>(k * (nx + 1) + i)]; };
      b.Quad(at(x, z), at(x + 1, z), at(x + 1, z + 1), at(x, z + 1));
    }
  return b.Finish();
}

MeshData Quad() {
  Builder b;
  b.FlatQuad({-0.5f, -0.5f, 0}, {0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}, {-0.5f, 0.5f, 0}, {0, 0, -1}, kPlain);
  return b.Finish();
}

MeshData Cylinder() {
  Builder b;
  b.Lathe({{0.5f, -1, 1, 0}, {0.5f, 1, 1, 0}}, 12);
  b.Cap(0.5f, 1, true, 12, kPlain);
  b.Cap(0.5f, -1, false, 12, kPlain);
  return b.Finish();
}

MeshData Capsule() {
  Builder b;
  std::vector<ProfilePoint> profile;
  for (int i = 0; i <= 8; ++i) {
    float a = -Mathf::PI / 2 + Mathf::PI * static_cast<float>(i) / 8;
    float centre = i <= 4 ? -0.5f : 0.5f;
    profile.push_back({0.5f * std::cos(a), centre + 0.5f * std::sin(a), std::cos(a), std::sin(a)});
    if (i == 4) profile.push_back({0.5f, 0.5f, 1, 0});
  }
  b.Lathe(profile, 12);
  return b.Finish();
}

}  // namespace

MeshData BuildMesh(std::string_view name) {
  if (name == "bead") return Bead();
  if (name == "bead.hex") return HexBead();
  if (name == "bead.square") return SquareBead();
  if (name == "bead.stitched") return StitchedBead();
  if (name == kSmallBead) return SmallBead();
  if (name == "box") return Crate();
  if (name == "bin") return Bin();
  if (name == "ball" || name == "sphere") return Ball();
  if (name == "coin" || name == "disc") return Coin();
  if (name == "marker") return Marker();
  if (name == "quad") return Quad();
  if (name == "ground") return Ground();
  if (name == "cylinder") return Cylinder();
  if (name == "capsule") return Capsule();
  if (name.ends_with(".body") && IsCharacterMesh(name.substr(0, name.size() - 5)))
    return CharacterBody(name == kCharacterBody ? "" : name.substr(10, name.size() - 15));
  if (name == kCharacterArm) return CharacterArm();
  if (name == kCharacterLeg) return CharacterLeg();
  return Cube();  // "cube" and anything unknown
}

bool IsBeadMesh(std::string_view name) { return name == "bead" || (name.starts_with("bead.") && name != kSmallBead); }

bool IsCharacterMesh(std::string_view name) {
  return name == "character" ||
         (name.starts_with("character.") && name != kCharacterBody && name != kCharacterArm && name != kCharacterLeg &&
          !name.ends_with(".body"));
}

std::string CharacterBodyOf(std::string_view character) { return std::string(character) + ".body"; }

}  // namespace bq::gfx
