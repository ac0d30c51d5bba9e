// The OpenGL 3.3 core backend: draws a frame description (engine/render/render_frame.h) into the
// bound framebuffer. Meshes and textures are uploaded the first time a frame uses them and kept,
// keyed by id, until the engine releases them. Needs a current GL context when created and used.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/render/render_frame.h"

namespace platform::sdl {

// What the last frame drew: every draw call, and the same calls by kind and by where they went (the
// camera passes into render targets, such as the HUD's portraits, and those into the game view).
struct DrawStats {
  int drawCalls = 0;
  int triangles = 0;
  int passes = 0;
  int skyDraws = 0, meshDraws = 0, shadowDraws = 0, particleDraws = 0, interfaceDraws = 0;
  int targetPasses = 0, targetPassDraws = 0;  // camera passes into render targets, and their draws
  int viewPassDraws = 0;                      // the camera passes into the game view
};

class GlRenderer {
 public:
  // Loads GL entry points and builds the shaders. Null (with a log line) when the context cannot
  // run them.
  static std::unique_ptr<GlRenderer> Create();
  ~GlRenderer();
  GlRenderer(const GlRenderer&) = delete;
  GlRenderer& operator=(const GlRenderer&) = delete;

  // Draws the frame into framebuffer `fbo` (0: the window), whose drawable is drawableWidth x
  // drawableHeight pixels, with the game view placed at (viewX, viewY) from the bottom-left; the
  // rest is cleared to black (the letterbox).
  void Draw(const engine::RenderFrame& frame, uint32_t fbo, int viewX, int viewY, int drawableWidth,
            int drawableHeight);
  const DrawStats& Stats() const { return stats_; }

  // Blocks until every command sent has been carried out.
  static void Finish();
  // RGBA8 pixels of a rectangle of framebuffer `fbo`, top row first.
  static void ReadPixels(uint32_t fbo, int x, int y, int width, int height, std::vector<uint8_t>& out);

 private:
  struct State;
  explicit GlRenderer(std::unique_ptr<State> state);
  // The steps of Draw, in order.
  void BeginFrame(uint32_t fbo, int drawableWidth, int drawableHeight);
  void UploadInstances(const engine::RenderFrame& frame);
  void BeginPass(const engine::CameraPass& pass, uint32_t fbo, int viewX, int viewY);
  void ClearPass(const engine::CameraPass& pass, const engine::Mat4& viewProj);
  void SetPassLighting(const engine::CameraPass& pass, const engine::Mat4& viewProj);
  void DrawMeshes(const engine::RenderFrame& frame, engine::Range range, bool fog);
  void DrawShadows(const engine::RenderFrame& frame, const engine::CameraPass& pass, const engine::Mat4& viewProj);
  void DrawParticles(const engine::RenderFrame& frame, const engine::CameraPass& pass, const engine::Mat4& viewProj);
  void DrawInterface(const engine::RenderFrame& frame, uint32_t fbo, int viewX, int viewY);
  std::unique_ptr<State> s_;
  DrawStats stats_;
  bool shadowsUploaded_ = false;  // this frame's shadows are in the buffer
};

// An offscreen colour and depth target of a fixed size.
class GlTarget {
 public:
  GlTarget(int width, int height);
  ~GlTarget();
  GlTarget(const GlTarget&) = delete;
  GlTarget& operator=(const GlTarget&) = delete;
  bool Ok() const { return fbo_ != 0; }
  uint32_t Fbo() const { return fbo_; }
  int Width() const { return width_; }
  int Height() const { return height_; }

 private:
  uint32_t fbo_ = 0, color_ = 0, depth_ = 0;
  int width_, height_;
};

}  // namespace platform::sdl
