// The offscreen renderer and PNG writing (stb_image_write, compiled into the system's libstb).
#include "platform/sdl/offscreen.h"

#include <GL/glew.h>
#include <stb_image_write.h>

#include <algorithm>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/render/render_system.h"
#include "platform/sdl/gl_window.h"

namespace platform::sdl {

using namespace engine;

// Draws a world into a fixed-size GL target behind a hidden window and hands the picture back as
// pixels or a PNG. Create builds the window first because the renderer and the target need its GL
// context, and the destructor releases them in reverse. Draw takes the frame from the world's
// RenderSystem and goes through a multisampled framebuffer when UseSamples grants one, but the
// result ends up in target_, which ReadPixels and SavePng read. RenderScreenshot shows the order
// of calls: Attach, run frames, Draw, SavePng.
std::unique_ptr<OffscreenRenderer> OffscreenRenderer::Create(int width, int height) {
  if (width <= 0 || height <= 0 || width > 16384 || height > 16384) {
    Log::Error("Offscreen: a target of {} x {} makes no sense", width, height);
    return nullptr;
  }
  // The constructor is private, so std::make_unique cannot reach it.
  std::unique_ptr<OffscreenRenderer> r(new OffscreenRenderer());
  WindowOptions wo;
  wo.hidden = true;
  wo.resizable = false;
  wo.vsync = false;
  // The picture goes into target_, so the window can stay tiny whatever size was asked for.
  wo.width = 64;
  wo.height = 64;
  r->window_ = GlWindow::Open(wo);
  if (!r->window_) return nullptr;
  r->renderer_ = GlRenderer::Create();
  if (!r->renderer_) return nullptr;
  r->target_ = std::make_unique<GlTarget>(width, height);
  if (!r->target_->Ok()) return nullptr;
  return r;
}

OffscreenRenderer::~OffscreenRenderer() {
  // GL objects go before their context.
  ReleaseMultisample();
  target_.reset();
  renderer_.reset();
  window_.reset();
}

int OffscreenRenderer::Width() const { return target_->Width(); }
int OffscreenRenderer::Height() const { return target_->Height(); }

void OffscreenRenderer::Attach(World& world) { world.GetSystem<RenderSystem>().SetOutputSize(Width(), Height()); }

void OffscreenRenderer::ReleaseMultisample() {
  // A name of 0 means "not created". Resetting the names afterwards lets UseSamples and the
  // destructor call this at any stage, even twice.
  if (msFbo_) glDeleteFramebuffers(1, &msFbo_);
  if (msColor_) glDeleteRenderbuffers(1, &msColor_);
  if (msDepth_) glDeleteRenderbuffers(1, &msDepth_);
  msFbo_ = msColor_ = msDepth_ = 0;
  samples_ = 0;
}

bool OffscreenRenderer::UseSamples(int samples) {
  if (samples <= 0 || multisampleRefused_) {
    ReleaseMultisample();
    return false;
  }
  GLint most = 0;
  glGetIntegerv(GL_MAX_SAMPLES, &most);
  // Clamping comes before the comparison with samples_. With a limit of 4, a request for 8 becomes
  // 4 and matches the existing buffers on the next frame, so they are not rebuilt each time.
  samples = std::min(samples, int(most));
  if (samples <= 1) {
    multisampleRefused_ = true;
    Log::Info("Offscreen: no multisampled targets; drawing without anti-aliasing");
    return false;
  }
  if (samples == samples_ && msFbo_) return true;
  ReleaseMultisample();
  glGenFramebuffers(1, &msFbo_);
  glBindFramebuffer(GL_FRAMEBUFFER, msFbo_);
  glGenRenderbuffers(1, &msColor_);
  glBindRenderbuffer(GL_RENDERBUFFER, msColor_);
  glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8, Width(), Height());
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, msColor_);
  glGenRenderbuffers(1, &msDepth_);
  glBindRenderbuffer(GL_RENDERBUFFER, msDepth_);
  // Depth needs the same sample count as colour, or the framebuffer is incomplete.
  glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH_COMPONENT24, Width(), Height());
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, msDepth_);
  const bool ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  if (!ok) {
    ReleaseMultisample();
    // Remembered for good, so later frames leave at the top instead of trying, failing and logging
    // again.
    multisampleRefused_ = true;
    Log::Warning("Offscreen: a {}-sample target is refused; drawing without anti-aliasing", samples);
    return false;
  }
  samples_ = samples;
  return true;
}

void OffscreenRenderer::Draw(World& world) {
  RenderSystem& render = world.GetSystem<RenderSystem>();
  const RenderFrame& frame = render.Frame();
  render.MarkDrawn();
  if (!UseSamples(world.time().antiAliasing)) {
    renderer_->Draw(frame, target_->Fbo(), 0, 0, Width(), Height());
    return;
  }
  glEnable(GL_MULTISAMPLE);
  renderer_->Draw(frame, msFbo_, 0, 0, Width(), Height());
  // The resolve: every pixel's samples averaged into the plain target.
  glBindFramebuffer(GL_READ_FRAMEBUFFER, msFbo_);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, target_->Fbo());
  // A multisample resolve needs source and destination rectangles of equal size. Only colour is
  // copied; the depth stays behind.
  glBlitFramebuffer(0, 0, Width(), Height(), 0, 0, Width(), Height(), GL_COLOR_BUFFER_BIT, GL_NEAREST);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

void OffscreenRenderer::Finish() { GlRenderer::Finish(); }

void OffscreenRenderer::ReadPixels(std::vector<uint8_t>& rgba) {
  GlRenderer::ReadPixels(target_->Fbo(), 0, 0, Width(), Height(), rgba);
}

bool OffscreenRenderer::SavePng(const std::string& path) {
  std::vector<uint8_t> rgba;
  ReadPixels(rgba);
  return WritePng(path, Width(), Height(), rgba);
}

const DrawStats& OffscreenRenderer::Stats() const { return renderer_->Stats(); }

bool WritePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba) {
  // The size check comes first so that stb never reads past the end of a short buffer. Widening to
  // size_t before multiplying keeps the product out of int range trouble; 1920 x 1080 needs
  // 8,294,400 bytes.
  if (rgba.size() < size_t(width) * size_t(height) * 4 ||
      !stbi_write_png(path.c_str(), width, height, 4, rgba.data(), width * 4)) {
    Log::Error("Screenshot: cannot write {}", path);
    return false;
  }
  Log::Info("Screenshot: {}", path);
  return true;
}

bool RenderScreenshot(World& world, int frames, int width, int height, const std::string& path) {
  auto r = OffscreenRenderer::Create(width, height);
  if (!r) return false;
  r->Attach(world);
  // At least one frame runs even when `frames` is 0 or negative, so that Draw has a frame to show.
  for (int i = 0; i < std::max(frames, 1); ++i) world.Frame(1.0f / 60.0f);
  r->Draw(world);
  return r->SavePng(path);
}

}  // namespace platform::sdl
