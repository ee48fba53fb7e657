/*
 * Draws a scene snapshot with instanced OpenGL: lit meshes first, then flattened shadows and
 * ground grid, then unlit lines and confetti. Init must succeed first; each frame then needs
 * SetView before Prepare, because the choice of bead mesh, the plain-ground test and the unlit
 * quads depend on the view. Prepare turns the snapshot into flat float arrays and a list of
 * batches pointing into them, and Render uploads and draws these without looking at the scene
 * again. Between the two, AddTo can fingerprint the prepared frame. Meshes are built on first use,
 * so Prepare needs a current GL context as much as Render does.
 */
#include "app/render/scene_renderer.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <string>

#include "app/render/gl_util.h"
#include "app/render/meshes.h"
#include "platform/particles.h"
#include "platform/render.h"

namespace bq::gfx {

namespace {

// Shadows are the casters flattened along the light onto this plane, just
// above the mat's top (y = 0.03) and the ground (y = 0): from the camera it
// looks as the shadow on either, and only the pixels in shadow are touched.
constexpr float kShadowPlane = 0.035f;
// The ground's grid: a line every two world units, 7 % darker, over the
// ground's extent, just above it (the mat and all else hide it by depth).
constexpr float kGridStep = 2, kGridHalf = 80, kGridCentreZ = 2, kGridLift = 0.01f;
constexpr float kGridShade = 0.93f;
// Beads narrower than this on screen (pixels, one bead's width) are drawn
// with the small-bead mesh.
constexpr float kSmallBeadPixels = 10;
// Floats per instance: 12 for the world rows, 9 for the normal matrix, 4 for the colour.
// AddInstance writes this layout and BindInstances reads it, so a change here must reach both, and
// the shaders' attributes 3 to 9.
constexpr size_t kInstanceFloats = 25;
// The ground fades into the sky from this distance (world units) from the eye to that one.
constexpr float kFogStart = 70, kFogEnd = 110;  // 3 rows of the world matrix, 3 of the normal matrix, colour

// Lighting is per vertex (the meshes are low-poly and a software rasteriser
// is bound by fragment work on a full screen of ground): the fragment only
// writes the colour it is given. The ground's far edge fades into the sky
// (fog per vertex).
const char* kMeshVs = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aTint;
layout(location = 3) in vec4 iRow0;
layout(location = 4) in vec4 iRow1;
layout(location = 5) in vec4 iRow2;
layout(location = 6) in vec3 iN0;
layout(location = 7) in vec3 iN1;
layout(location = 8) in vec3 iN2;
layout(location = 9) in vec4 iColor;
uniform mat4 uViewProj;
uniform vec3 uToLight;
uniform vec3 uEye;
uniform vec3 uFog;
// 1 for a bead: shaded lightly and up to its colour as it is, so that what the eye takes in is
// the group's colour (a white bead white, not a grey nut).
uniform float uTrueColour;
out vec3 vLit;
void main() {
  vec4 p = vec4(aPos, 1.0);
  vec3 w = vec3(dot(iRow0, p), dot(iRow1, p), dot(iRow2, p));
  vec3 n = normalize(vec3(dot(iN0, aNormal), dot(iN1, aNormal), dot(iN2, aNormal)));
  vec3 base = mix(iColor.rgb, aTint.rgb, aTint.a);
  float direct = clamp(dot(n, uToLight) * 0.8 + 0.2, 0.0, 1.0);
  vec3 ambient = mix(vec3(0.30, 0.28, 0.27), vec3(0.52, 0.54, 0.58), n.y * 0.5 + 0.5);
  vec3 sun = vec3(1.0, 0.97, 0.92) * 0.5 * direct;
  vec3 light = ambient + sun;
  vec3 top = vec3(0.52, 0.54, 0.58) + vec3(1.0, 0.97, 0.92) * 0.5 * clamp(uToLight.y * 0.8 + 0.2, 0.0, 1.0);
  vLit = base * mix(light, min(vec3(0.72) + 0.3 * light / top, vec3(1.0)), uTrueColour);
#ifdef GROUND
  vLit = mix(vLit, uFog, smoothstep(FOG_START, FOG_END, distance(w, uEye)));
#endif
  gl_Position = uViewProj * vec4(w, 1.0);
}
)";

const char* kMeshFs = R"(
in vec3 vLit;
out vec4 fragColor;
void main() { fragColor = vec4(vLit, 1.0); }
)";

// A caster flattened along the light onto the shadow plane; parts below it
// stay where they are. Drawn with multiplying blend: the colour is what the
// light's share leaves of an upward-facing surface's colour.
const char* kShadowVs = R"(
layout(location = 0) in vec3 aPos;
layout(location = 3) in vec4 iRow0;
layout(location = 4) in vec4 iRow1;
layout(location = 5) in vec4 iRow2;
uniform mat4 uViewProj;
uniform vec3 uTravel;
uniform float uPlane;
void main() {
  vec4 p = vec4(aPos, 1.0);
  vec3 w = vec3(dot(iRow0, p), dot(iRow1, p), dot(iRow2, p));
  float above = max(w.y - uPlane, 0.0);
  vec3 g = vec3(w.x, uPlane, w.z) - vec3(uTravel.x, 0.0, uTravel.z) * (above / uTravel.y);
  gl_Position = uViewProj * vec4(g, 1.0);
}
)";

// The shade is a factor, not a colour to show: DrawGroundMarks multiplies it with what is already
// in the framebuffer.
const char* kShadowFs = R"(
uniform vec3 uShade;
out vec4 fragColor;
void main() { fragColor = vec4(uShade, 1.0); }
)";

// Serves two passes with the same 7-float vertex: in the grid pass the colour multiplies the
// picture, in the line and confetti pass it replaces it.
const char* kUnlitVs = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec4 aColor;
uniform mat4 uViewProj;
out vec4 vColor;
void main() {
  vColor = aColor;
  gl_Position = uViewProj * vec4(aPos, 1.0);
}
)";

const char* kUnlitFs = R"(
in vec4 vColor;
out vec4 fragColor;
void main() { fragColor = vColor; }
)";

// Scrambles the bits so that nearby inputs give unrelated results. Each step can be undone, so
// different inputs never share an output; 0 stays 0.
uint32_t Hash(uint32_t x) {
  x ^= x >> 16;
  x *= 0x7feb352dU;
  x ^= x >> 15;
  x *= 0x846ca68bU;
  x ^= x >> 16;
  return x;
}

// The float's bit pattern, not its rounded value. memcpy is the defined way to read it; a pointer
// cast would break the aliasing rules.
uint32_t Bits(float f) {
  uint32_t u;
  std::memcpy(&u, &f, sizeof u);
  return u;
}

}  // namespace

// Needs the GL context to be current still. The glDelete calls ignore the name 0, so zeroed
// members of a renderer that never got through Init do no harm here.
SceneRenderer::~SceneRenderer() {
  for (auto& [name, m] : meshes_) {
    glDeleteVertexArrays(1, &m.vao);
    glDeleteBuffers(1, &m.vbo);
    glDeleteBuffers(1, &m.ibo);
  }
  GLuint buffers[] = {instanceVbo_, shadowVbo_, unlitVbo_, gridVbo_};
  glDeleteBuffers(4, buffers);
  GLuint arrays[] = {unlitVao_, gridVao_};
  glDeleteVertexArrays(2, arrays);
  for (GLuint program : {meshProgram_, groundProgram_, shadowProgram_, unlitProgram_}) glDeleteProgram(program);
}

// Builds the four programs, the fixed grid and the light's constants. It stops at the first
// program that fails, before a buffer or vertex array is made, so nothing may be drawn after a
// false.
bool SceneRenderer::Init(std::string& error) {
  meshProgram_ = BuildProgram(kMeshVs, kMeshFs, error);
  if (!meshProgram_) return false;
  // The ground program is the mesh program with fog compiled in, so other meshes don't pay for the
  // distance per vertex. std::to_string writes 70 as "70.000000", which GLSL reads as a float
  // literal.
  const std::string ground = "#define GROUND\n#define FOG_START " + std::to_string(kFogStart) +
                             "\n#define FOG_END " + std::to_string(kFogEnd) + "\n";
  groundProgram_ = BuildProgram(kMeshVs, kMeshFs, error, ground.c_str());
  if (!groundProgram_) return false;
  shadowProgram_ = BuildProgram(kShadowVs, kShadowFs, error);
  if (!shadowProgram_) return false;
  unlitProgram_ = BuildProgram(kUnlitVs, kUnlitFs, error);
  if (!unlitProgram_) return false;

  glGenBuffers(1, &instanceVbo_);
  glGenBuffers(1, &shadowVbo_);
  // Vertex array for position (3 floats) and colour (4), 7 floats a vertex. It leaves its vertex
  // array and buffer bound, which the grid's upload below relies on.
  auto colouredVertices = [](GLuint& vao, GLuint& vbo) {
    glGenVertexArrays(1, &vao);
    glGenBuffers(1, &vbo);
    glBindVertexArray(vao);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 7 * sizeof(float), nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, 7 * sizeof(float), reinterpret_cast<void*>(3 * sizeof(float)));
  };
  colouredVertices(unlitVao_, unlitVbo_);
  colouredVertices(gridVao_, gridVbo_);
  std::vector<float> grid;
  // Each t gives one line along z and one along x. From -80 to 80 in steps of 2 there are 81
  // values, so 162 lines and 324 vertices; the steps are whole numbers, so no rounding loses the
  // last line.
  for (float t = -kGridHalf; t <= kGridHalf; t += kGridStep) {
    const float ends[2][2][2] = {{{t, kGridCentreZ - kGridHalf}, {t, kGridCentreZ + kGridHalf}},
                                 {{-kGridHalf, kGridCentreZ + t}, {kGridHalf, kGridCentreZ + t}}};
    for (const auto& line : ends)
      for (const auto& end : line)
        grid.insert(grid.end(), {end[0], kGridLift, end[1], kGridShade, kGridShade, kGridShade, 1});
  }
  // Goes into gridVbo_, still bound from the second colouredVertices call. Swapping the two calls
  // would fill unlitVbo_ instead.
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(grid.size() * sizeof(float)), grid.data(), GL_STATIC_DRAW);
  gridVertices_ = static_cast<GLsizei>(grid.size() / 7);
  glBindVertexArray(0);

  // The light comes from above, behind the camera and a little from the
  // left, so shadows fall away from the viewer.
  travel_ = Vector3{0.35f, -1.0f, 0.5f}.normalized();
  // What shadow leaves of an upward-facing surface's light, as the mesh
  // shader lights it: ambient and a quarter of the sun against all of it.
  const float direct = Mathf::Clamp01(-travel_.y * 0.8f + 0.2f);
  // The same constants stand in kMeshVs and in GroundIsPlain; change all three together. With this
  // light direct is about 0.883, the sun's red part 0.441, and the red shade (0.52 + 0.110) /
  // (0.52 + 0.441), about 0.66.
  const float ambient[3] = {0.52f, 0.54f, 0.58f}, sun[3] = {1.0f, 0.97f, 0.92f};
  float shade[3];
  for (int i = 0; i < 3; ++i) {
    const float s = sun[i] * 0.5f * direct;
    shade[i] = (ambient[i] + s * 0.25f) / (ambient[i] + s);
  }
  shade_ = {shade[0], shade[1], shade[2]};
  return true;
}

// Returns the cached GPU mesh for a name, building and uploading it the first time. Batches keep
// pointers to the result while later calls add entries, so meshes_ must be a container that does
// not move its elements.
SceneRenderer::GpuMesh& SceneRenderer::MeshFor(const std::string& name) {
  auto it = meshes_.find(name);
  if (it != meshes_.end()) return it->second;
  MeshData data = BuildMesh(name);
  GpuMesh m;
  glGenVertexArrays(1, &m.vao);
  glGenBuffers(1, &m.vbo);
  glGenBuffers(1, &m.ibo);
  glBindVertexArray(m.vao);
  glBindBuffer(GL_ARRAY_BUFFER, m.vbo);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.vertices.size() * sizeof(MeshVertex)),
               data.vertices.data(), GL_STATIC_DRAW);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                        reinterpret_cast<void*>(offsetof(MeshVertex, position)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), reinterpret_cast<void*>(offsetof(MeshVertex, normal)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(MeshVertex),
                        reinterpret_cast<void*>(offsetof(MeshVertex, color)));
  // The index buffer's binding is stored in the bound vertex array, so it has to happen before
  // glBindVertexArray(0).
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.ibo);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.indices.size() * sizeof(uint16_t)),
               data.indices.data(), GL_STATIC_DRAW);
  // Attributes 3 to 9 advance once per instance. Only their enabling and divisor are set here;
  // their buffer and offset differ from draw to draw and come from BindInstances.
  for (GLuint a = 3; a <= 9; ++a) {
    glEnableVertexAttribArray(a);
    glVertexAttribDivisor(a, 1);
  }
  glBindVertexArray(0);
  m.indexCount = static_cast<GLsizei>(data.indices.size());
  return meshes_.emplace(name, m).first->second;
}

// Appends one instance as kInstanceFloats floats. The first 12 of world.m are taken as three rows
// of four, which the shaders multiply with the position by dot products.
void SceneRenderer::AddInstance(std::vector<float>& out, const Affine& world, Color color) {
  float n[9];
  world.NormalMatrix(n);
  out.insert(out.end(), world.m, world.m + 12);
  out.insert(out.end(), n, n + 9);
  out.insert(out.end(), {color.r, color.g, color.b, color.a});
}

// Splits one character into a body, two arms and two legs, put in extra_ under their mesh names so
// that the same parts of several characters share a draw. The walk's phase and blend live in
// walks_ under the animator. Without an animator the key is null and the target blend 0, which
// means standing.
void SceneRenderer::AddCharacter(const std::string& character, const MeshInstance& inst, float realDt) {
  WalkState& w = walks_[inst.animator];
  w.seen = true;
  float target = inst.animator ? Mathf::Clamp01(inst.animator->GetFloat("Blend")) : 0.0f;
  w.cycle.Step(target, realDt);
  const float s = std::sin(w.cycle.phase), b = w.cycle.blend;
  // The absolute value lifts the body twice per full turn of the phase, once for each step, by at
  // most 0.07. The legs below don't get it, so the feet stay on the ground.
  const float bob = 0.07f * std::fabs(s) * b;
  // Places a part in the character's own space, then applies the character's world matrix. The
  // copy keeps the instance's colour and shadow flag.
  auto part = [&](std::string_view mesh, Vector3 at, Vector3 euler) {
    MeshInstance p = inst;
    p.world = inst.world * Affine::Trs(at, Quaternion::Euler(euler), Vector3::one());
    extra_[std::string(mesh)].push_back(p);
  };
  part(CharacterBodyOf(character), {0, bob, 0}, {6 * b, 0, 0});
  // Arm and leg of one side swing against each other, and the two sides are mirrored: with s and b
  // at 1 the side +1 has its arm at 40 degrees and its leg at -38, the side -1 the reverse. The
  // fixed 8 degrees hold the arms away from the body.
  for (float side : {-1.0f, 1.0f}) {
    part(kCharacterArm, {side * 0.39f, 0.9f + bob, 0}, {side * 40 * s * b, 0, side * 8});
    part(kCharacterLeg, {side * 0.15f, 0.3f, 0}, {-side * 38 * s * b, 0, 0});
  }
}

// Rebuilds the batches and instance arrays from nothing. The lists in extra_ are emptied but their
// entries stay, so their memory is used again; add skips the empty ones.
void SceneRenderer::BuildInstances(const SceneSnapshot& scene, float realDt) {
  for (auto& [name, list] : extra_) list.clear();
  for (auto& [a, w] : walks_) w.seen = false;
  instanceData_.clear();
  shadowData_.clear();
  batches_.clear();
  groundDrawn_ = false;
  auto add = [&](const std::string& name, const std::vector<MeshInstance>& list) {
    if (list.empty()) return;
    Batch b;
    // Only the plain "bead" has a small version. trueColour still goes by the original name, so
    // the change of mesh does not change how beads are lit.
    b.mesh = &MeshFor(name == "bead" && beadLod_ ? std::string(kSmallBead) : name);
    b.grid = name == "ground";
    b.trueColour = IsBeadMesh(name);
    groundDrawn_ = groundDrawn_ || b.grid;
    b.first = instanceData_.size() / kInstanceFloats;
    b.shadowFirst = shadowData_.size() / kInstanceFloats;
    bool allCast = true;
    for (const MeshInstance& i : list) {
      AddInstance(instanceData_, i.world, i.color);
      allCast = allCast && i.castShadows;
    }
    b.count = instanceData_.size() / kInstanceFloats - b.first;
    if (allCast) {
      // The shadow pass reads the instances' own rows: no copy of its own.
      b.shadowsInInstances = true;
      b.shadowFirst = b.first;
      b.shadowCount = b.count;
    } else {
      // Casters are mixed with others here, so they are copied to lie next to each other, as one
      // instanced draw needs. For 5 instances with 3 casters, count is 5 and shadowCount 3. The
      // copies keep the full layout, so BindInstances works on either buffer.
      for (const MeshInstance& i : list)
        if (i.castShadows) AddInstance(shadowData_, i.world, i.color);
      b.shadowCount = shadowData_.size() / kInstanceFloats - b.shadowFirst;
    }
    batches_.push_back(b);
  };
  for (const MeshBatch& batch : scene.batches) {
    if (!IsCharacterMesh(batch.mesh)) continue;
    for (const MeshInstance& i : batch.instances) AddCharacter(batch.mesh, i, realDt);
  }
  for (auto& [name, list] : extra_) add(name, list);
  // Beads too small on screen for their hole to show take the cheaper shape:
  // a picture of thousands of beads is bound by vertex work.
  for (const MeshBatch& batch : scene.batches)
    if (batch.mesh == "bead" && !batch.instances.empty() && view_.valid) {
      // The first bead stands for the whole batch, so all beads change shape together. Its width
      // on screen is world width * focal * half the height / depth: width 1, focal 1.73, height
      // 1000 and depth 100 give 8.7 pixels, under 10, so the small mesh. The lower limit of 0.1
      // avoids dividing by zero or a negative depth.
      const MeshInstance& first = batch.instances.front();
      float distance = Vector3::Dot(first.world.Translation() - view_.eye, view_.forward);
      float pixels = first.world.Column(0).magnitude() * view_.focal * static_cast<float>(view_.height) * 0.5f /
                     std::max(distance, 0.1f);
      beadLod_ = pixels < kSmallBeadPixels;
    }
  plainGround_ = false;
  for (const MeshBatch& batch : scene.batches)
    if (batch.mesh == "ground" && batch.instances.size() == 1)
      plainGround_ = GroundIsPlain(batch.instances.front(), groundColour_, groundRows_);
  // Large flat things last: the mat ("cube") and the ground.
  for (const MeshBatch& batch : scene.batches)
    if (!IsCharacterMesh(batch.mesh) && batch.mesh != "ground" && batch.mesh != "cube") add(batch.mesh, batch.instances);
  // Being last lets the depth test drop the parts of these wide surfaces that nearer things
  // already cover. The mat goes before the ground because it lies on top of it.
  for (const char* last : {"cube", "ground"})
    for (const MeshBatch& batch : scene.batches)
      if (batch.mesh == last) add(batch.mesh, batch.instances);
  // Forgets walks whose animator was not met in this snapshot. The keys are addresses, so a later
  // animator at the same address would otherwise start in the middle of an old walk.
  std::erase_if(walks_, [](const auto& kv) { return !kv.second.seen; });
}

// Points the per-instance attributes of the bound vertex array at instance number first. The start
// is put in the offsets, since glDrawElementsInstanced has no parameter for a first instance. The
// mesh's vertex array must be bound before the call.
void SceneRenderer::BindInstances(GLuint buffer, size_t first) {
  glBindBuffer(GL_ARRAY_BUFFER, buffer);
  const GLsizei stride = kInstanceFloats * sizeof(float);
  auto at = [&](size_t f) { return reinterpret_cast<void*>((first * kInstanceFloats + f) * sizeof(float)); };
  glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, stride, at(0));
  glVertexAttribPointer(4, 4, GL_FLOAT, GL_FALSE, stride, at(4));
  glVertexAttribPointer(5, 4, GL_FLOAT, GL_FALSE, stride, at(8));
  glVertexAttribPointer(6, 3, GL_FLOAT, GL_FALSE, stride, at(12));
  glVertexAttribPointer(7, 3, GL_FLOAT, GL_FALSE, stride, at(15));
  glVertexAttribPointer(8, 3, GL_FLOAT, GL_FALSE, stride, at(18));
  glVertexAttribPointer(9, 4, GL_FLOAT, GL_FALSE, stride, at(21));
}

// Multiplies shadows and grid into the finished picture, so it must run after the opaque meshes:
// it needs both their colours and their depth.
void SceneRenderer::DrawGroundMarks() {
  // The marks test depth but don't write it. Otherwise the shadows at 0.035 would hide the grid
  // lines beneath them at 0.01.
  glDepthMask(GL_FALSE);
  // Flattening can turn a triangle's winding round, so both sides have to be drawn.
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  glBlendFunc(GL_DST_COLOR, GL_ZERO);
  const bool casters = std::any_of(batches_.begin(), batches_.end(), [](const Batch& b) { return b.shadowCount > 0; });
  if (casters) {
    // The copied casters are uploaded only when a batch casts shadows; until then the flag stays
    // set, so the change is not lost.
    if (shadowsStale_ && !uploadedShadows_.empty()) {
      glBindBuffer(GL_ARRAY_BUFFER, shadowVbo_);
      glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(uploadedShadows_.size() * sizeof(float)),
                   uploadedShadows_.data(), GL_STREAM_DRAW);
    }
    shadowsStale_ = false;
    glUseProgram(shadowProgram_);
    glUniformMatrix4fv(Uniform(shadowProgram_, "uViewProj"), 1, GL_FALSE, view_.viewProjection.m);
    glUniform3f(Uniform(shadowProgram_, "uTravel"), travel_.x, travel_.y, travel_.z);
    glUniform1f(Uniform(shadowProgram_, "uPlane"), kShadowPlane);
    glUniform3f(Uniform(shadowProgram_, "uShade"), shade_.x, shade_.y, shade_.z);
    // Each pixel is darkened once, however many flattened triangles cover it.
    glEnable(GL_STENCIL_TEST);
    // A pixel passes while its stencil is 0 and is then raised to 1, which stops later triangles
    // there. Fragments that fail the depth test leave it at 0. This counts on Render having
    // cleared the stencil to 0.
    glStencilFunc(GL_EQUAL, 0, 0xFF);
    glStencilOp(GL_KEEP, GL_KEEP, GL_INCR);
    glEnable(GL_POLYGON_OFFSET_FILL);
    // The negative offset pulls the shadows slightly towards the eye, so that they don't flicker
    // against surfaces at nearly the same depth.
    glPolygonOffset(-1.0f, -2.0f);
    for (const Batch& b : batches_) {
      if (!b.shadowCount) continue;
      glBindVertexArray(b.mesh->vao);
      BindInstances(b.shadowsInInstances ? instanceVbo_ : shadowVbo_, b.shadowFirst);
      glDrawElementsInstanced(GL_TRIANGLES, b.mesh->indexCount, GL_UNSIGNED_SHORT, nullptr,
                              static_cast<GLsizei>(b.shadowCount));
      ++drawCalls_;
    }
    glDisable(GL_POLYGON_OFFSET_FILL);
    glDisable(GL_STENCIL_TEST);
  }
  if (groundDrawn_) {
    glUseProgram(unlitProgram_);
    glUniformMatrix4fv(Uniform(unlitProgram_, "uViewProj"), 1, GL_FALSE, view_.viewProjection.m);
    glBindVertexArray(gridVao_);
    glDrawArrays(GL_LINES, 0, gridVertices_);
    ++drawCalls_;
  }
  glDisable(GL_BLEND);
  glDepthMask(GL_TRUE);
}

// Tells whether the ground's top fills the whole screen, so that clearing to its lit colour can
// replace drawing it. On true, colour is that clear colour and rows the half-open range of quad
// rows which still need drawing for the fog; on false both are left as they were.
bool SceneRenderer::GroundIsPlain(const MeshInstance& ground, Color& colour, std::pair<int, int>& rows) const {
  if (!view_.valid || view_.width <= 0 || view_.height <= 0) return false;
  const Affine& w = ground.world;
  const Vector3 cx = w.Column(0), cy = w.Column(1), cz = w.Column(2), t = w.Translation();
  // Level and unrotated, as the stage lays it.
  const float eps = 1e-5f;
  if (std::fabs(cx.y) > eps || std::fabs(cx.z) > eps || std::fabs(cy.x) > eps || std::fabs(cy.z) > eps ||
      std::fabs(cz.x) > eps || std::fabs(cz.y) > eps || cx.x <= 0 || cy.y <= 0 || cz.z <= 0)
    return false;
  const float top = t.y + cy.y * 0.5f, x0 = t.x - cx.x * 0.5f, z0 = t.z - cz.z * 0.5f;
  // Where each corner of the screen meets the ground's top, in its cells.
  const float aspect = static_cast<float>(view_.width) / static_cast<float>(view_.height);
  float u0 = FLT_MAX, u1 = -FLT_MAX, v0 = FLT_MAX, v1 = -FLT_MAX;
  // Four corners are enough: what the screen sees of a plane is the convex shape between their
  // hits, so if all four lie inside the ground's rectangle, the rest does too.
  for (float sx : {-1.0f, 1.0f})
    for (float sy : {-1.0f, 1.0f}) {
      const Vector3 ray = view_.forward + view_.right * (sx * aspect / view_.focal) + view_.up * (sy / view_.focal);
      // A corner ray that is level or rises never meets the ground: the horizon is in view and the
      // sky must show.
      if (ray.y >= -1e-4f) return false;
      const float along = (top - view_.eye.y) / ray.y;  // depth: the ray is 1 forward
      if (along <= view_.nearPlane || along >= view_.farPlane) return false;
      const Vector3 p = view_.eye + ray * along;
      const float u = (p.x - x0) / cx.x * kGroundCellsX, v = (p.z - z0) / cz.z * kGroundCellsZ;
      if (u <= 0 || u >= kGroundCellsX || v <= 0 || v >= kGroundCellsZ) return false;
      u0 = std::min(u0, u), u1 = std::max(u1, u), v0 = std::min(v0, v), v1 = std::max(v1, v);
    }
  // The fog is reckoned at the vertices: the rows of quads in view with a
  // vertex as far as the fog are drawn over the clear.
  const int i0 = static_cast<int>(std::floor(u0)), i1 = static_cast<int>(std::ceil(u1));
  const int k0 = static_cast<int>(std::floor(v0)), k1 = static_cast<int>(std::ceil(v1));
  auto fogged = [&](int k) {
    for (int i = i0; i <= i1; ++i) {
      const Vector3 at{x0 + cx.x * static_cast<float>(i) / kGroundCellsX, top,
                       z0 + cz.z * static_cast<float>(k) / kGroundCellsZ};
      if ((at - view_.eye).magnitude() >= kFogStart) return true;
    }
    return false;
  };
  rows = {k1, k1};
  for (int k = k0; k < k1; ++k)
    if (fogged(k) || fogged(k + 1)) {
      rows = {k, k1};
      break;
    }
  for (int k = k1 - 1; k >= rows.first; --k)
    if (fogged(k) || fogged(k + 1)) {
      rows.second = k + 1;
      break;
    }
  // The mesh shader's light on an upward face (the ground's tint is none).
  const Vector3 toLight = -travel_;
  // Must match kMeshVs for a normal straight up, or a seam would show between the cleared ground
  // and the rows drawn over it.
  const float direct = Mathf::Clamp01(toLight.y * 0.8f + 0.2f);
  const float light[3] = {0.52f + 1.0f * 0.5f * direct, 0.54f + 0.97f * 0.5f * direct, 0.58f + 0.92f * 0.5f * direct};
  colour = {ground.color.r * light[0], ground.color.g * light[1], ground.color.b * light[2], 1};
  return true;
}

// Takes the main camera's state for the frame. view_ is reset first, so without a camera or with
// an empty size valid stays false, and later steps leave out what needs a view.
void SceneRenderer::SetView(int width, int height) {
  view_ = {};
  view_.width = width;
  view_.height = height;
  Camera* cam = Camera::main();
  sky_ = cam ? cam->backgroundColor : Color::FromBytes(164, 214, 236);
  if (cam && width > 0 && height > 0) {
    const Transform& ct = cam->transform();
    const Vector3 eye = ct.position();
    Quaternion rot = ct.rotation();
    // Distance to a picture plane of half height 1: a 90 degree field of view gives 1, 60 degrees
    // about 1.73.
    view_.focal = 1.0f / std::tan(cam->fieldOfView * Mathf::Deg2Rad * 0.5f);
    view_.viewProjection = Mat4::Perspective(cam->fieldOfView, static_cast<float>(width) / static_cast<float>(height),
                                             cam->nearClipPlane, cam->farClipPlane) *
                           Mat4::View(eye, rot);
    view_.eye = eye;
    view_.forward = rot * Vector3::forward();
    view_.right = rot * Vector3::right();
    view_.up = rot * Vector3::up();
    view_.nearPlane = cam->nearClipPlane;
    view_.farPlane = cam->farClipPlane;
    view_.valid = true;
  }
}

// Makes data the array to upload if it differs byte for byte from the last one, and says whether
// it did. After the swap data holds the old contents, kept for their memory, so callers must clear
// it before filling it again. The change counter lets AddTo notice new contents without reading
// the arrays.
bool SceneRenderer::Keep(std::vector<float>& data, std::vector<float>& uploaded, uint64_t& changes) {
  if (data.size() == uploaded.size() &&
      (data.empty() || std::memcmp(data.data(), uploaded.data(), data.size() * sizeof(float)) == 0))
    return false;
  std::swap(data, uploaded);
  ++changes;
  return true;
}

void SceneRenderer::Prepare(const SceneSnapshot& scene, float realDt) {
  BuildInstances(scene, realDt);
  BuildUnlit(scene);
  // The flag is only ever raised here and lowered by the upload, so a change survives frames that
  // are prepared but not rendered.
  if (Keep(instanceData_, uploadedInstances_, instanceChanges_)) instancesStale_ = true;
  if (Keep(shadowData_, uploadedShadows_, shadowChanges_)) shadowsStale_ = true;
}

// Empties the meshes, shadows and unlit quads. Going through Keep counts the emptying as a change,
// so the fingerprint notices it.
void SceneRenderer::Hide() {
  instanceData_.clear();
  shadowData_.clear();
  if (Keep(instanceData_, uploadedInstances_, instanceChanges_)) instancesStale_ = true;
  if (Keep(shadowData_, uploadedShadows_, shadowChanges_)) shadowsStale_ = true;
  unlitData_.clear();
  batches_.clear();
  groundDrawn_ = false;
}

// Adds what the picture depends on. The instance arrays are represented by their change counters;
// the ground's clear colour needs no entry, as it follows from the ground's instance colour and
// the fixed light.
void SceneRenderer::AddTo(FrameFingerprint& f) const {
  f.AddValue(view_.valid);
  f.AddValue(view_.viewProjection.m);
  f.AddValue(view_.width), f.AddValue(view_.height);
  f.AddValue(sky_);
  f.AddValue(plainGround_), f.AddValue(groundRows_);
  for (const Batch& b : batches_)
    f.AddValue(b.mesh), f.AddValue(b.count), f.AddValue(b.shadowCount), f.AddValue(b.shadowsInInstances);
  f.AddValue(instanceChanges_);
  f.AddValue(shadowChanges_);
  f.AddVector(unlitData_);
}

void SceneRenderer::Render(GLuint target, ScreenRows rows) {
  drawCalls_ = 0;
  const int width = view_.width, height = view_.height;
  const Color sky = sky_;
  const Vector3 eye = view_.eye;
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  // glClear obeys the depth mask, so it has to be on before the clear.
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
  glBindFramebuffer(GL_FRAMEBUFFER, target);
  glViewport(0, 0, width, height);
  glEnable(GL_SCISSOR_TEST);
  // Rows count down from the top while GL counts up from the bottom: at height 720, rows 100 to
  // 300 become y = 420 with a height of 200. The scissor limits the clear as well as the draws.
  glScissor(0, height - rows.bottom, width, std::max(0, rows.bottom - rows.top));
  // Where the plain ground is left to the clear its depth stays at the far value, so shadows and
  // grid still pass the depth test there.
  const Color clear = plainGround_ ? groundColour_ : sky;
  glClearColor(clear.r, clear.g, clear.b, 1);
  glClearStencil(0);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
  if (!view_.valid) return;

  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);
  glFrontFace(GL_CCW);
  if (!uploadedInstances_.empty()) {
    if (instancesStale_) {
      glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
      glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(uploadedInstances_.size() * sizeof(float)),
                   uploadedInstances_.data(), GL_STREAM_DRAW);
      instancesStale_ = false;
    }
    const Vector3 toLight = -travel_;
    for (GLuint program : {meshProgram_, groundProgram_}) {
      glUseProgram(program);
      glUniformMatrix4fv(Uniform(program, "uViewProj"), 1, GL_FALSE, view_.viewProjection.m);
      glUniform3f(Uniform(program, "uToLight"), toLight.x, toLight.y, toLight.z);
      glUniform3f(Uniform(program, "uEye"), eye.x, eye.y, eye.z);
      glUniform3f(Uniform(program, "uFog"), sky.r, sky.g, sky.b);
    }
    // Batches are ordered near things first and the ground last, so hidden
    // ground is rejected by the depth test before it is shaded.
    GLuint current = 0;
    float trueColour = -1;
    for (const Batch& b : batches_) {
      // Over a plain ground's clear, only its rows that the fog reaches.
      GLsizei indices = b.mesh->indexCount;
      size_t firstIndex = 0;
      if (b.grid && plainGround_) {
        // Relies on the ground's indices being stored row by row along z, with equally many in
        // each. With 840 indices a row has 60, so rows {11, 14} draw 180 indices starting at 660.
        const int perRow = b.mesh->indexCount / kGroundCellsZ;
        indices = (groundRows_.second - groundRows_.first) * perRow;
        firstIndex = static_cast<size_t>(groundRows_.first * perRow);
        if (indices <= 0) continue;
      }
      GLuint program = b.grid ? groundProgram_ : meshProgram_;
      // Uniforms belong to a program, so after a switch the remembered value says nothing about
      // the new one; -1 matches neither 0 nor 1 and forces it to be set.
      if (program != current) glUseProgram(current = program), trueColour = -1;
      if (const float t = b.trueColour ? 1.0f : 0.0f; t != trueColour)
        glUniform1f(Uniform(program, "uTrueColour"), trueColour = t);
      glBindVertexArray(b.mesh->vao);
      BindInstances(instanceVbo_, b.first);
      glDrawElementsInstanced(GL_TRIANGLES, indices, GL_UNSIGNED_SHORT,
                              reinterpret_cast<void*>(firstIndex * sizeof(uint16_t)), static_cast<GLsizei>(b.count));
      ++drawCalls_;
    }
  }
  DrawGroundMarks();
  DrawUnlit();
  glBindVertexArray(0);
}

// Builds world-space triangles for lines and confetti, already turned to the view, so they must be
// made again when the camera moves.
void SceneRenderer::BuildUnlit(const SceneSnapshot& scene) {
  unlitData_.clear();
  if (!view_.valid) return;
  const Vector3 eye = view_.eye;
  auto vertex = [&](Vector3 p, Color c) { unlitData_.insert(unlitData_.end(), {p.x, p.y, p.z, c.r, c.g, c.b, c.a}); };
  auto quad = [&](Vector3 a, Vector3 b, Vector3 c, Vector3 d, Color col) {
    vertex(a, col), vertex(b, col), vertex(c, col);
    vertex(a, col), vertex(c, col), vertex(d, col);
  };
  for (const LineRenderer* line : scene.lines) {
    const auto& ps = line->positions;
    for (size_t i = 0; i + 1 < ps.size(); ++i) {
      Vector3 a = ps[i], b = ps[i + 1];
      // Square to both the segment and the direction to the eye, so that the flat strip shows its
      // full width. Half the width goes to each side.
      Vector3 side = Vector3::Cross(b - a, eye - a).normalized() * (line->width * 0.5f);
      quad(a - side, b - side, b + side, a + side, line->color);
    }
  }
  // Confetti: quads that spin in the view plane and flip about their long
  // axis, each at its own rate (keyed by its colour, which is random).
  Vector3 right = Vector3::Cross(Vector3::up(), view_.forward).normalized();
  Vector3 up = Vector3::Cross(view_.forward, right).normalized();
  for (const ParticleSystem* ps : scene.particles) {
    for (const Particle& p : ps->particles()) {
      // The + 7 keeps equal green and blue from cancelling each other in the xor, as they would
      // for a grey.
      uint32_t h = Hash(Bits(p.color.r) ^ Hash(Bits(p.color.g)) ^ Hash(Bits(p.color.b) + 7));
      // Spin is 150 to 449 degrees per unit of age, with one bit of the hash choosing the
      // direction.
      float spin = (150.0f + static_cast<float>(h % 300)) * ((h >> 9) & 1 ? 1.0f : -1.0f);
      float angle = (p.rotation + spin * p.age) * Mathf::Deg2Rad;
      float flip = std::cos(p.age * (6.0f + static_cast<float>((h >> 12) % 7)) + static_cast<float>(h % 628) * 0.01f);
      float life = p.lifetime > 0 ? p.age / p.lifetime : 0;
      // Full size until 85 % of the lifetime, then a linear shrink to nothing: at 0.925 half the
      // size is left. A lifetime of 0 counts as life 0, which avoids the division.
      float size = p.size * (life > 0.85f ? std::max(0.0f, (1 - life) / 0.15f) : 1.0f);
      // The flip is imitated by narrowing this axis, down to 15 % when the piece is edge-on so
      // that it never vanishes; shade below follows the same flip, from 0.4 to 1.
      Vector3 ax = (right * std::cos(angle) + up * std::sin(angle)) * (size * 0.5f * (0.15f + 0.85f * std::fabs(flip)));
      Vector3 ay = (up * std::cos(angle) - right * std::sin(angle)) * (size * 0.32f);
      float shade = 0.7f + 0.3f * flip;
      Color c{p.color.r * shade, p.color.g * shade, p.color.b * shade, 1};
      quad(p.position - ax - ay, p.position + ax - ay, p.position + ax + ay, p.position - ax + ay, c);
    }
  }
}

void SceneRenderer::DrawUnlit() {
  if (unlitData_.empty()) return;
  // Strips and flipping quads may face either way. Depth writes are on again and blending is off
  // after DrawGroundMarks, so these cover what lies behind them.
  glDisable(GL_CULL_FACE);
  glUseProgram(unlitProgram_);
  glUniformMatrix4fv(Uniform(unlitProgram_, "uViewProj"), 1, GL_FALSE, view_.viewProjection.m);
  glBindVertexArray(unlitVao_);
  glBindBuffer(GL_ARRAY_BUFFER, unlitVbo_);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(unlitData_.size() * sizeof(float)), unlitData_.data(),
               GL_STREAM_DRAW);
  glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(unlitData_.size() / 7));
  ++drawCalls_;
}

}  // namespace bq::gfx
