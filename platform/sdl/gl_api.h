// The OpenGL the renderer is built against: GLEW's OpenGL 3.3 core on the desktop, the GLES 3.0
// headers in the browser (WebGL2). The renderer keeps to what both have; the few differences live
// here and behind BRIO_GLES.
#pragma once

#if defined(__EMSCRIPTEN__)
#define BRIO_GLES 1
#include <GLES3/gl3.h>
#else
#include <GL/glew.h>
#endif

#include <string>

namespace platform::sdl::gl {

// A shader's source for the running context: the sources are written for GLSL 3.30 core, and the
// browser's GLSL ES 3.00 takes them with its own version line and default precisions.
inline std::string ShaderSource(const char* source) {
#if defined(BRIO_GLES)
  constexpr const char kDesktop[] = "#version 330 core";
  std::string s(source);
  if (s.compare(0, sizeof kDesktop - 1, kDesktop) == 0)
    s.replace(0, sizeof kDesktop - 1,
              "#version 300 es\nprecision highp float;\nprecision highp int;\nprecision highp sampler2D;");
  return s;
#else
  return source;
#endif
}

}  // namespace platform::sdl::gl
