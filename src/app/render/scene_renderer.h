#pragma once
// Draws a scene snapshot with OpenGL 3.3 core or WebGL2 (gl.h): one instanced draw per mesh,
// a directional light whose shadows fall on the ground and the mat (the
// casters flattened onto them, blended only where they fall; the target
// needs a stencil buffer), ambient from sky and ground, a ground grid of
// lines, line renderers and particles. The camera is Camera::main() of
// the current engine; without one only the background is cleared.
#include "app/render/gl.h"

#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "app/render/frame_fingerprint.h"
#include "app/render/gl_math.h"
#include "app/render/scene_walk.h"
#include "app/render/walk_cycle.h"

namespace bq::gfx {

// The camera a frame was drawn with, for the UI painter's world-space canvases.
struct ViewInfo {
  bool valid = false;
  Mat4 viewProjection;
  Vector3 eye;
  Vector3 forward{0, 0, 1};
  Vector3 right{1, 0, 0}, up{0, 1, 0};
  float focal = 1;  // 1 / tan(fov / 2)
  float nearPlane = 0.3f, farPlane = 1000;
  int width = 0, height = 0;
};

// A band of the window's rows, y down from its top: [top, bottom).
struct ScreenRows {
  int top = 0, bottom = 0;
};

class SceneRenderer {
 public:
  SceneRenderer() = default;
  SceneRenderer(const SceneRenderer&) = delete;
  SceneRenderer& operator=(const SceneRenderer&) = delete;
  ~SceneRenderer();

  // Builds the shaders and the grid; false and a message on failure.
  bool Init(std::string& error);
  // Takes the frame's size and the main camera's view (view()).
  void SetView(int width, int height);
  // Builds what the frame draws, without GL work, after SetView. `realDt`
  // (seconds) drives the character's walk cycle.
  void Prepare(const SceneSnapshot& scene, float realDt);
  // Draws nothing of the scene this frame: Render only clears.
  void Hide();
  // What Prepare built, for telling a frame equal to the last one.
  void AddTo(FrameFingerprint& f) const;
  // Draws what Prepare built into `target` (a framebuffer name), in the
  // window's rows `rows` only (a panel covers the others), leaving the
  // scissor test on for what is drawn over the scene in the same rows.
  void Render(GLuint target, ScreenRows rows);
  const ViewInfo& view() const { return view_; }
  int drawCalls() const { return drawCalls_; }

 private:
  struct GpuMesh {
    GLuint vao = 0, vbo = 0, ibo = 0;
    GLsizei indexCount = 0;
  };
  struct WalkState {
    WalkCycle cycle;
    bool seen = false;
  };
  struct Batch {
    GpuMesh* mesh = nullptr;
    bool grid = false;
    bool trueColour = false;  // a bead: its top as bright as its colour
    size_t first = 0, count = 0;        // instances in instanceData_
    // The casters: in shadowData_, or when every instance casts, the instances themselves.
    size_t shadowFirst = 0, shadowCount = 0;
    bool shadowsInInstances = false;
  };

  GpuMesh& MeshFor(const std::string& name);
  void BuildInstances(const SceneSnapshot& scene, float realDt);
  void AddInstance(std::vector<float>& out, const Affine& world, Color color);
  void AddCharacter(const std::string& character, const MeshInstance& inst, float realDt);
  void BindInstances(GLuint buffer, size_t first);
  // Whether the ground, drawn by `ground`, is all the frame shows behind
  // everything else (it is under every corner of the screen), in `colour`
  // but where the fog reaches it: in its rows of quads [rows.first, rows.second).
  bool GroundIsPlain(const MeshInstance& ground, Color& colour, std::pair<int, int>& rows) const;
  // The casters' shadows and the ground's grid, over the drawn scene.
  void DrawGroundMarks();
  void BuildUnlit(const SceneSnapshot& scene);
  void DrawUnlit();

  GLuint meshProgram_ = 0, groundProgram_ = 0, shadowProgram_ = 0, unlitProgram_ = 0;
  GLuint instanceVbo_ = 0, shadowVbo_ = 0;
  GLuint unlitVao_ = 0, unlitVbo_ = 0, gridVao_ = 0, gridVbo_ = 0;
  GLsizei gridVertices_ = 0;
  std::unordered_map<std::string, GpuMesh> meshes_;
  std::unordered_map<const Animator*, WalkState> walks_;
  // Per frame, the instances grouped by mesh (the character split into parts).
  std::unordered_map<std::string, std::vector<MeshInstance>> extra_;
  std::vector<Batch> batches_;
  std::vector<float> instanceData_, shadowData_, unlitData_;
  // The instance and caster data as last uploaded: the buffers are uploaded
  // only when a frame's data differs, and each change counts once, so that a
  // frame's fingerprint takes the counts in place of the data.
  std::vector<float> uploadedInstances_, uploadedShadows_;
  uint64_t instanceChanges_ = 0, shadowChanges_ = 0;
  bool instancesStale_ = true, shadowsStale_ = true;
  // Keeps `data` as `uploaded` when it differs (counting the change); true then.
  static bool Keep(std::vector<float>& data, std::vector<float>& uploaded, uint64_t& changes);
  Color sky_;
  // The ground in one colour over the whole frame but for the fog's rows:
  // the frame is cleared to it and only those rows drawn (and its grid).
  bool plainGround_ = false;
  Color groundColour_;
  std::pair<int, int> groundRows_;
  Vector3 travel_;  // the light's direction of travel
  Vector3 shade_;   // what shadow leaves of an upward-facing surface's light
  ViewInfo view_;
  int drawCalls_ = 0;
  bool beadLod_ = false;
  bool groundDrawn_ = false;
};

}  // namespace bq::gfx
