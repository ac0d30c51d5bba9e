// The portrait game view inside a window or canvas, shared by every windowed backend: the largest
// rectangle between 9:21 and 9:16 (width to height), centred, in pixels from the bottom-left.
#pragma once

#include <algorithm>
#include <cmath>

namespace platform {

struct ViewRect {
  int x = 0, y = 0, width = 1, height = 1;
};

inline ViewRect LetterboxView(int drawableWidth, int drawableHeight) {
  const int dw = std::max(drawableWidth, 1);
  const int dh = std::max(drawableHeight, 1);
  ViewRect v{0, 0, dw, dh};
  const double aspect = double(dw) / double(dh);
  constexpr double kWidest = 9.0 / 16.0, kTallest = 9.0 / 21.0;
  if (aspect > kWidest) v.width = std::max(1, int(std::lround(dh * kWidest)));
  if (aspect < kTallest) v.height = std::max(1, int(std::lround(dw / kTallest)));
  v.x = (dw - v.width) / 2;
  v.y = (dh - v.height) / 2;
  return v;
}

}  // namespace platform
