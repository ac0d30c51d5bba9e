// The offscreen renderer and PNG writing (stb_image_write, compiled into the system's libstb).
#include "platform/sdl/offscreen.h"

#include <stb_image_write.h>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/render/render_system.h"
#include "platform/sdl/gl_window.h"

namespace platform::sdl {

using namespace engine;

std::unique_ptr<OffscreenRenderer> OffscreenRenderer::Create(int width, int height) {
  if (width <= 0 || height <= 0 || width > 16384 || height > 16384) {
    Log::Error("Offscreen: a target of {} x {} makes no sense", width, height);
    return nullptr;
  }
  std::unique_ptr<OffscreenRenderer> r(new OffscreenRenderer());
  WindowOptions wo;
  wo.hidden = true;
  wo.resizable = false;
  wo.vsync = false;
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
  target_.reset();
  renderer_.reset();
  window_.reset();
}

int OffscreenRenderer::Width() const { return target_->Width(); }
int OffscreenRenderer::Height() const { return target_->Height(); }

void OffscreenRenderer::Attach(World& world) { world.GetSystem<RenderSystem>().SetOutputSize(Width(), Height()); }

void OffscreenRenderer::Draw(World& world) {
  const RenderFrame& frame = world.GetSystem<RenderSystem>().Frame();
  renderer_->Draw(frame, target_->Fbo(), 0, 0, Width(), Height());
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
  for (int i = 0; i < std::max(frames, 1); ++i) world.Frame(1.0f / 60.0f);
  r->Draw(world);
  return r->SavePng(path);
}

}  // namespace platform::sdl
