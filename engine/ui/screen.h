// The screen the game is shown on: its size in pixels and the safe area (the part not covered by a
// notch, rounded corners or system bars). The platform sets both; the headless platform keeps the
// reference portrait size. Pixels have their origin at the bottom-left corner, y up.
#pragma once

#include "engine/core/system.h"
#include "engine/ui/rect.h"

namespace engine {

class Screen final : public System {
 public:
  static constexpr int kDefaultWidth = 1080;
  static constexpr int kDefaultHeight = 1920;

  // The screen of World::Current().
  static Screen& Get();

  int Width() const { return width_; }
  int Height() const { return height_; }
  Vec2 Size() const { return {float(width_), float(height_)}; }
  Rect SafeArea() const { return safeArea_; }
  float Dpi() const { return dpi_; }

  // A new size also resets the safe area to the whole screen; a platform with a notch sets the safe
  // area after the size. Sizes below one pixel are refused (logged), as a minimised window reports.
  void SetSize(int width, int height);
  // Clipped to the screen; an empty or inverted rectangle is refused (logged).
  void SetSafeArea(const Rect& area);
  void SetDpi(float dpi) { dpi_ = dpi > 0.0f ? dpi : dpi_; }

 private:
  int width_ = kDefaultWidth;
  int height_ = kDefaultHeight;
  Rect safeArea_{0.0f, 0.0f, float(kDefaultWidth), float(kDefaultHeight)};
  float dpi_ = 420.0f;
};

}  // namespace engine
