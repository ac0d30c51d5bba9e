// Screen size and safe area, as the platform reports them.
#include "engine/ui/screen.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/core/world.h"

namespace engine {

// Keeps the screen size and safe area in step: a refused value is logged and leaves the earlier
// ones standing.
Screen& Screen::Get() { return World::Current().GetSystem<Screen>(); }

void Screen::SetSize(int width, int height) {
  if (width < 1 || height < 1) {
    Log::Warning("Screen size {}x{} refused", width, height);
    return;
  }
  width_ = width;
  height_ = height;
  safeArea_ = Rect(0.0f, 0.0f, float(width), float(height));
}

void Screen::SetSafeArea(const Rect& area) {
  // Clamps corners, not the size: x from -50 with width 200 becomes 0 to 150, and an area wholly
  // off screen collapses and is refused below.
  const Vec2 min = glm::clamp(area.Min(), Vec2(0.0f), Size());
  const Vec2 max = glm::clamp(area.Max(), Vec2(0.0f), Size());
  if (max.x <= min.x || max.y <= min.y) {
    Log::Warning("Safe area ({}, {}, {}, {}) refused for a {}x{} screen", area.x, area.y, area.width, area.height,
                 width_, height_);
    return;
  }
  safeArea_ = Rect::FromMinMax(min, max);
}

}  // namespace engine
