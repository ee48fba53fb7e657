#include "app/render/scene_renderer.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>

#include "app/render/gl_util.h"
#include "app/render/meshes.h"
#include "platform/particles.h"
#include "platform/render.h"

namespace bq::gfx {

namespace {

// The shadow mask: where the casters' shadows fall on the ground plane
// (y = 0), seen from above over the play field, boxes to picture. 0.075
// world units a texel, as fine as the light's depth map was; the bilinear
// fetch softens the edge.
constexpr int kMaskWidth = 320, kMaskDepth = 480;
constexpr float kMaskMinX = -12, kMaskMaxX = 12, kMaskMinZ = -16, kMaskMaxZ = 20;
// The ground's grid: one texel row and column of the tile darkened, tiled
// every two world units; mipmaps fade the lines with distance instead of
// a per-pixel width.
constexpr int kGridTexels = 128;
constexpr unsigned char kGridLine = 237;  // 7 % darker
// Beads narrower than this on screen (pixels, one bead's width) are drawn
// with the small-bead mesh.
constexpr float kSmallBeadPixels = 10;
constexpr size_t kInstanceFloats = 25;  // 3 rows of the world matrix, 3 of the normal matrix, colour

// Lighting is per vertex (the meshes are low-poly and a software rasteriser
// is bound by fragment work on a full screen of ground). Shadows fall only
// on the flat receivers (the ground and the mat): the vertex passes their
// colour lit and in shadow, the fragment mixes them by the shadow mask, one
// plain texture fetch. The ground multiplies in its grid from a second
// texture, and its far edge fades into the sky (fog per vertex).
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
uniform vec4 uMaskArea;
out vec3 vLit;
#ifdef RECEIVER
out vec3 vDark;
out vec2 vMask;
#endif
#ifdef GROUND
out vec2 vGrid;
#endif
void main() {
  vec4 p = vec4(aPos, 1.0);
  vec3 w = vec3(dot(iRow0, p), dot(iRow1, p), dot(iRow2, p));
  vec3 n = normalize(vec3(dot(iN0, aNormal), dot(iN1, aNormal), dot(iN2, aNormal)));
  vec3 base = mix(iColor.rgb, aTint.rgb, aTint.a);
  float direct = clamp(dot(n, uToLight) * 0.8 + 0.2, 0.0, 1.0);
  vec3 ambient = mix(vec3(0.30, 0.28, 0.27), vec3(0.52, 0.54, 0.58), n.y * 0.5 + 0.5);
  vec3 sun = vec3(1.0, 0.97, 0.92) * 0.5 * direct;
  vLit = base * (ambient + sun);
#ifdef RECEIVER
  vDark = base * (ambient + sun * 0.25);
  vMask = (w.xz - uMaskArea.xy) * uMaskArea.zw;
#endif
#ifdef GROUND
  float fog = smoothstep(70.0, 110.0, distance(w, uEye));
  vLit = mix(vLit, uFog, fog);
  vDark = mix(vDark, uFog, fog);
  vGrid = w.xz * 0.5;
#endif
  gl_Position = uViewProj * vec4(w, 1.0);
}
)";

const char* kMeshFs = R"(
in vec3 vLit;
#ifdef RECEIVER
in vec3 vDark;
in vec2 vMask;
uniform sampler2D uShadowMask;
#endif
#ifdef GROUND
in vec2 vGrid;
uniform sampler2D uGrid;
#endif
out vec4 fragColor;
void main() {
  vec3 c = vLit;
#ifdef RECEIVER
  c = mix(vLit, vDark, texture(uShadowMask, vMask).r);
#endif
#ifdef GROUND
  c *= texture(uGrid, vGrid).r;
#endif
  fragColor = vec4(c, 1.0);
}
)";

// Casters flattened along the light onto the ground plane, drawn from above
// into the shadow mask. Parts below the ground stay where they are.
const char* kMaskVs = R"(
layout(location = 0) in vec3 aPos;
layout(location = 3) in vec4 iRow0;
layout(location = 4) in vec4 iRow1;
layout(location = 5) in vec4 iRow2;
uniform vec3 uTravel;
uniform vec4 uMaskArea;
void main() {
  vec4 p = vec4(aPos, 1.0);
  vec3 w = vec3(dot(iRow0, p), dot(iRow1, p), dot(iRow2, p));
  vec2 g = w.xz - uTravel.xz * (max(w.y, 0.0) / uTravel.y);
  gl_Position = vec4((g - uMaskArea.xy) * uMaskArea.zw * 2.0 - 1.0, 0.0, 1.0);
}
)";

const char* kMaskFs = R"(
out vec4 fragColor;
void main() { fragColor = vec4(1.0); }
)";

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

uint32_t Hash(uint32_t x) {
  x ^= x >> 16;
  x *= 0x7feb352dU;
  x ^= x >> 15;
  x *= 0x846ca68bU;
  x ^= x >> 16;
  return x;
}

uint32_t Bits(float f) {
  uint32_t u;
  std::memcpy(&u, &f, sizeof u);
  return u;
}

}  // namespace

SceneRenderer::~SceneRenderer() {
  for (auto& [name, m] : meshes_) {
    glDeleteVertexArrays(1, &m.vao);
    glDeleteBuffers(1, &m.vbo);
    glDeleteBuffers(1, &m.ibo);
  }
  GLuint buffers[] = {instanceVbo_, shadowVbo_, unlitVbo_};
  glDeleteBuffers(3, buffers);
  glDeleteVertexArrays(1, &unlitVao_);
  glDeleteFramebuffers(1, &maskFbo_);
  GLuint textures[] = {shadowMask_, gridTexture_};
  glDeleteTextures(2, textures);
  for (GLuint program : {meshProgram_, matProgram_, groundProgram_, maskProgram_, unlitProgram_})
    glDeleteProgram(program);
}

bool SceneRenderer::Init(std::string& error) {
  meshProgram_ = BuildProgram(kMeshVs, kMeshFs, error);
  if (!meshProgram_) return false;
  matProgram_ = BuildProgram(kMeshVs, kMeshFs, error, "#define RECEIVER\n");
  if (!matProgram_) return false;
  groundProgram_ = BuildProgram(kMeshVs, kMeshFs, error, "#define RECEIVER\n#define GROUND\n");
  if (!groundProgram_) return false;
  maskProgram_ = BuildProgram(kMaskVs, kMaskFs, error);
  if (!maskProgram_) return false;
  unlitProgram_ = BuildProgram(kUnlitVs, kUnlitFs, error);
  if (!unlitProgram_) return false;

  glGenTextures(1, &shadowMask_);
  glBindTexture(GL_TEXTURE_2D, shadowMask_);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, kMaskWidth, kMaskDepth, 0, GL_RED, GL_UNSIGNED_BYTE, nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  // Beyond the mask the edge texels repeat: no caster's shadow reaches them.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glGenFramebuffers(1, &maskFbo_);
  glBindFramebuffer(GL_FRAMEBUFFER, maskFbo_);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, shadowMask_, 0);
  bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  if (!complete) {
    error = "the shadow mask framebuffer is incomplete";
    return false;
  }

  std::vector<unsigned char> grid(kGridTexels * kGridTexels, 255);
  for (int i = 0; i < kGridTexels; ++i)
    for (int edge : {0, kGridTexels - 1}) {
      grid[static_cast<size_t>(edge * kGridTexels + i)] = kGridLine;
      grid[static_cast<size_t>(i * kGridTexels + edge)] = kGridLine;
    }
  glGenTextures(1, &gridTexture_);
  glBindTexture(GL_TEXTURE_2D, gridTexture_);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, kGridTexels, kGridTexels, 0, GL_RED, GL_UNSIGNED_BYTE, grid.data());
  glGenerateMipmap(GL_TEXTURE_2D);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);

  glGenBuffers(1, &instanceVbo_);
  glGenBuffers(1, &shadowVbo_);
  glGenVertexArrays(1, &unlitVao_);
  glGenBuffers(1, &unlitVbo_);
  glBindVertexArray(unlitVao_);
  glBindBuffer(GL_ARRAY_BUFFER, unlitVbo_);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 7 * sizeof(float), nullptr);
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, 7 * sizeof(float), reinterpret_cast<void*>(3 * sizeof(float)));
  glBindVertexArray(0);

  // The light comes from above, behind the camera and a little from the
  // left, so shadows fall away from the viewer.
  travel_ = Vector3{0.35f, -1.0f, 0.5f}.normalized();
  return true;
}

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
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.ibo);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.indices.size() * sizeof(uint16_t)),
               data.indices.data(), GL_STATIC_DRAW);
  for (GLuint a = 3; a <= 9; ++a) {
    glEnableVertexAttribArray(a);
    glVertexAttribDivisor(a, 1);
  }
  glBindVertexArray(0);
  m.indexCount = static_cast<GLsizei>(data.indices.size());
  return meshes_.emplace(name, m).first->second;
}

void SceneRenderer::AddInstance(std::vector<float>& out, const Affine& world, Color color) {
  float n[9];
  world.NormalMatrix(n);
  out.insert(out.end(), world.m, world.m + 12);
  out.insert(out.end(), n, n + 9);
  out.insert(out.end(), {color.r, color.g, color.b, color.a});
}

void SceneRenderer::AddCharacter(const MeshInstance& inst, float realDt) {
  WalkState& w = walks_[inst.animator];
  w.seen = true;
  float target = inst.animator ? Mathf::Clamp01(inst.animator->GetFloat("Blend")) : 0.0f;
  w.blend += (target - w.blend) * std::min(1.0f, realDt * 10);
  w.phase = std::fmod(w.phase + realDt * 13 * w.blend, 2 * Mathf::PI);
  const float s = std::sin(w.phase), b = w.blend;
  const float bob = 0.07f * std::fabs(s) * b;
  auto part = [&](std::string_view mesh, Vector3 at, Vector3 euler) {
    MeshInstance p = inst;
    p.world = inst.world * Affine::Trs(at, Quaternion::Euler(euler), Vector3::one());
    extra_[std::string(mesh)].push_back(p);
  };
  part(kCharacterBody, {0, bob, 0}, {6 * b, 0, 0});
  for (float side : {-1.0f, 1.0f}) {
    part(kCharacterArm, {side * 0.39f, 0.9f + bob, 0}, {side * 40 * s * b, 0, side * 8});
    part(kCharacterLeg, {side * 0.15f, 0.3f, 0}, {-side * 38 * s * b, 0, 0});
  }
}

void SceneRenderer::BuildInstances(const SceneSnapshot& scene, float realDt) {
  for (auto& [name, list] : extra_) list.clear();
  for (auto& [a, w] : walks_) w.seen = false;
  instanceData_.clear();
  shadowData_.clear();
  batches_.clear();
  auto add = [&](const std::string& name, const std::vector<MeshInstance>& list) {
    if (list.empty()) return;
    Batch b;
    b.mesh = &MeshFor(name == "bead" && beadLod_ ? std::string(kSmallBead) : name);
    b.receiver = name == "ground" ? Receiver::Ground : name == "cube" ? Receiver::Mat : Receiver::None;
    b.first = instanceData_.size() / kInstanceFloats;
    b.shadowFirst = shadowData_.size() / kInstanceFloats;
    for (const MeshInstance& i : list) {
      AddInstance(instanceData_, i.world, i.color);
      if (i.castShadows) AddInstance(shadowData_, i.world, i.color);
    }
    b.count = instanceData_.size() / kInstanceFloats - b.first;
    b.shadowCount = shadowData_.size() / kInstanceFloats - b.shadowFirst;
    batches_.push_back(b);
  };
  for (const MeshBatch& batch : scene.batches) {
    if (batch.mesh != "character") continue;
    for (const MeshInstance& i : batch.instances) AddCharacter(i, realDt);
  }
  for (auto& [name, list] : extra_) add(name, list);
  // Beads too small on screen for their hole to show take the cheaper shape:
  // a picture of thousands of beads is bound by vertex work.
  for (const MeshBatch& batch : scene.batches)
    if (batch.mesh == "bead" && !batch.instances.empty() && view_.valid) {
      const MeshInstance& first = batch.instances.front();
      float distance = Vector3::Dot(first.world.Translation() - view_.eye, view_.forward);
      float pixels = first.world.Column(0).magnitude() * view_.focal * static_cast<float>(view_.height) * 0.5f /
                     std::max(distance, 0.1f);
      beadLod_ = pixels < kSmallBeadPixels;
    }
  // Large flat things last: the mat ("cube") and the ground.
  for (const MeshBatch& batch : scene.batches)
    if (batch.mesh != "character" && batch.mesh != "ground" && batch.mesh != "cube") add(batch.mesh, batch.instances);
  for (const char* last : {"cube", "ground"})
    for (const MeshBatch& batch : scene.batches)
      if (batch.mesh == last) add(batch.mesh, batch.instances);
  std::erase_if(walks_, [](const auto& kv) { return !kv.second.seen; });
}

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

void SceneRenderer::DrawShadowMask() {
  glBindFramebuffer(GL_FRAMEBUFFER, maskFbo_);
  glViewport(0, 0, kMaskWidth, kMaskDepth);
  glClearColor(0, 0, 0, 0);
  glClear(GL_COLOR_BUFFER_BIT);
  if (shadowData_.empty()) return;
  glBindBuffer(GL_ARRAY_BUFFER, shadowVbo_);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(shadowData_.size() * sizeof(float)), shadowData_.data(),
               GL_STREAM_DRAW);
  glUseProgram(maskProgram_);
  glUniform3f(Uniform(maskProgram_, "uTravel"), travel_.x, travel_.y, travel_.z);
  SetMaskArea(maskProgram_);
  // Overlapping shadows write the same value: no depth, no order.
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  for (const Batch& b : batches_) {
    if (!b.shadowCount) continue;
    glBindVertexArray(b.mesh->vao);
    BindInstances(shadowVbo_, b.shadowFirst);
    glDrawElementsInstanced(GL_TRIANGLES, b.mesh->indexCount, GL_UNSIGNED_SHORT, nullptr,
                            static_cast<GLsizei>(b.shadowCount));
    ++drawCalls_;
  }
  glEnable(GL_DEPTH_TEST);
}

void SceneRenderer::SetMaskArea(GLuint program) {
  glUniform4f(Uniform(program, "uMaskArea"), kMaskMinX, kMaskMinZ, 1.0f / (kMaskMaxX - kMaskMinX),
              1.0f / (kMaskMaxZ - kMaskMinZ));
}

void SceneRenderer::Draw(const SceneSnapshot& scene, GLuint target, int width, int height, float realDt) {
  drawCalls_ = 0;
  view_ = {};
  view_.width = width;
  view_.height = height;
  Camera* cam = Camera::main();
  Color sky = cam ? cam->backgroundColor : Color::FromBytes(164, 214, 236);
  Vector3 eye;
  if (cam && width > 0 && height > 0) {
    const Transform& ct = cam->transform();
    eye = ct.position();
    Quaternion rot = ct.rotation();
    view_.focal = 1.0f / std::tan(cam->fieldOfView * Mathf::Deg2Rad * 0.5f);
    view_.viewProjection = Mat4::Perspective(cam->fieldOfView, static_cast<float>(width) / static_cast<float>(height),
                                             cam->nearClipPlane, cam->farClipPlane) *
                           Mat4::View(eye, rot);
    view_.eye = eye;
    view_.forward = rot * Vector3::forward();
    view_.valid = true;
  }

  BuildInstances(scene, realDt);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
  glDisable(GL_SCISSOR_TEST);
  DrawShadowMask();

  glBindFramebuffer(GL_FRAMEBUFFER, target);
  glViewport(0, 0, width, height);
  glClearColor(sky.r, sky.g, sky.b, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  if (!view_.valid) return;

  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);
  glFrontFace(GL_CCW);
  if (!instanceData_.empty()) {
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instanceData_.size() * sizeof(float)), instanceData_.data(),
                 GL_STREAM_DRAW);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, gridTexture_);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, shadowMask_);
    const Vector3 toLight = -travel_;
    for (GLuint program : {meshProgram_, matProgram_, groundProgram_}) {
      glUseProgram(program);
      glUniformMatrix4fv(Uniform(program, "uViewProj"), 1, GL_FALSE, view_.viewProjection.m);
      glUniform3f(Uniform(program, "uToLight"), toLight.x, toLight.y, toLight.z);
      glUniform3f(Uniform(program, "uEye"), eye.x, eye.y, eye.z);
      glUniform3f(Uniform(program, "uFog"), sky.r, sky.g, sky.b);
      SetMaskArea(program);
      glUniform1i(Uniform(program, "uShadowMask"), 0);
      glUniform1i(Uniform(program, "uGrid"), 1);
    }
    // Batches are ordered near things first and the ground last, so hidden
    // ground is rejected by the depth test before it is shaded.
    GLuint current = 0;
    for (const Batch& b : batches_) {
      GLuint program = b.receiver == Receiver::Ground ? groundProgram_
                       : b.receiver == Receiver::Mat  ? matProgram_
                                                      : meshProgram_;
      if (program != current) glUseProgram(current = program);
      glBindVertexArray(b.mesh->vao);
      BindInstances(instanceVbo_, b.first);
      glDrawElementsInstanced(GL_TRIANGLES, b.mesh->indexCount, GL_UNSIGNED_SHORT, nullptr,
                              static_cast<GLsizei>(b.count));
      ++drawCalls_;
    }
  }
  DrawUnlit(scene, view_.viewProjection, eye);
  glBindVertexArray(0);
}

void SceneRenderer::DrawUnlit(const SceneSnapshot& scene, const Mat4& viewProjection, Vector3 eye) {
  unlitData_.clear();
  auto vertex = [&](Vector3 p, Color c) { unlitData_.insert(unlitData_.end(), {p.x, p.y, p.z, c.r, c.g, c.b, c.a}); };
  auto quad = [&](Vector3 a, Vector3 b, Vector3 c, Vector3 d, Color col) {
    vertex(a, col), vertex(b, col), vertex(c, col);
    vertex(a, col), vertex(c, col), vertex(d, col);
  };
  for (const LineRenderer* line : scene.lines) {
    const auto& ps = line->positions;
    for (size_t i = 0; i + 1 < ps.size(); ++i) {
      Vector3 a = ps[i], b = ps[i + 1];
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
      uint32_t h = Hash(Bits(p.color.r) ^ Hash(Bits(p.color.g)) ^ Hash(Bits(p.color.b) + 7));
      float spin = (150.0f + static_cast<float>(h % 300)) * ((h >> 9) & 1 ? 1.0f : -1.0f);
      float angle = (p.rotation + spin * p.age) * Mathf::Deg2Rad;
      float flip = std::cos(p.age * (6.0f + static_cast<float>((h >> 12) % 7)) + static_cast<float>(h % 628) * 0.01f);
      float life = p.lifetime > 0 ? p.age / p.lifetime : 0;
      float size = p.size * (life > 0.85f ? std::max(0.0f, (1 - life) / 0.15f) : 1.0f);
      Vector3 ax = (right * std::cos(angle) + up * std::sin(angle)) * (size * 0.5f * (0.15f + 0.85f * std::fabs(flip)));
      Vector3 ay = (up * std::cos(angle) - right * std::sin(angle)) * (size * 0.32f);
      float shade = 0.7f + 0.3f * flip;
      Color c{p.color.r * shade, p.color.g * shade, p.color.b * shade, 1};
      quad(p.position - ax - ay, p.position + ax - ay, p.position + ax + ay, p.position - ax + ay, c);
    }
  }
  if (unlitData_.empty()) return;
  glDisable(GL_CULL_FACE);
  glUseProgram(unlitProgram_);
  glUniformMatrix4fv(Uniform(unlitProgram_, "uViewProj"), 1, GL_FALSE, viewProjection.m);
  glBindVertexArray(unlitVao_);
  glBindBuffer(GL_ARRAY_BUFFER, unlitVbo_);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(unlitData_.size() * sizeof(float)), unlitData_.data(),
               GL_STREAM_DRAW);
  glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(unlitData_.size() / 7));
  ++drawCalls_;
}

}  // namespace bq::gfx
