#pragma once
// The one place where desktop OpenGL 3.3 core and WebGL2 (OpenGL ES 3.0)
// differ for the renderer. Everything else in app/render/ is written once,
// against the subset the two share.
//
// Desktop: epoxy resolves the entry points of the current context.
// Web (__EMSCRIPTEN__): Emscripten's GLES 3 headers, linked with
// -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2.
#include <cstddef>

#ifdef __EMSCRIPTEN__
#include <GLES3/gl3.h>
#else
#include <epoxy/gl.h>
#endif

namespace bq::gfx {

#ifdef __EMSCRIPTEN__
// GLSL ES needs a default precision for floats and for shadow samplers.
inline constexpr const char* kShaderVersion =
    "#version 300 es\nprecision highp float;\nprecision highp sampler2DShadow;\n";
// ES 3.0 has no glDrawElementsBaseVertex; the painter is built with 32-bit
// ImGui indices (ImDrawIdx), so a draw list never needs a vertex offset.
inline constexpr bool kHasBaseVertex = false;
#else
inline constexpr const char* kShaderVersion = "#version 330 core\n";
inline constexpr bool kHasBaseVertex = true;
#endif

// Indexed triangles from `firstIndex` on; `baseVertex` is added to each index
// where the API can (desktop), and must be 0 elsewhere.
inline void DrawIndexed(GLsizei count, GLenum indexType, size_t firstIndexBytes, GLint baseVertex) {
  const void* offset = reinterpret_cast<const void*>(firstIndexBytes);
#ifdef __EMSCRIPTEN__
  (void)baseVertex;
  glDrawElements(GL_TRIANGLES, count, indexType, offset);
#else
  glDrawElementsBaseVertex(GL_TRIANGLES, count, indexType, const_cast<void*>(offset), baseVertex);
#endif
}

}  // namespace bq::gfx
