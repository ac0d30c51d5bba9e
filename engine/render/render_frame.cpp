// Resetting the frame description between frames without giving back its memory.
#include "engine/render/render_frame.h"

#include <algorithm>

namespace engine {

// The interface's lists are left to the interface pass (see Clear in the header).
void RenderFrame::Clear() {
  passes.clear();
  items.clear();
  shadows.clear();
  billboards.clear();
  particleBatches.clear();
  keptMeshes.clear();
  renderersConsidered = 0;
  renderersCulled = 0;
}

uint32_t RenderFrame::PackColor(const Color& c) {
  auto byte = [](float v) { return uint32_t(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
  return byte(c.r) | (byte(c.g) << 8) | (byte(c.b) << 16) | (byte(c.a) << 24);
}

}  // namespace engine
