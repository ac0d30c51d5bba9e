// Images: a sprite (by name, the renderer resolves it; empty draws a plain rectangle) tinted by a
// colour, drawn whole or partly filled. Filling follows the usual conventions:
//   Horizontal  origin 0 left, 1 right
//   Vertical    origin 0 bottom, 1 top
//   Radial90    origin 0 bottom-left, 1 top-left, 2 top-right, 3 bottom-right (the corner it pivots on)
//   Radial180   origin 0 bottom, 1 left, 2 top, 3 right (the edge it pivots on)
//   Radial360   origin 0 bottom, 1 right, 2 top, 3 left (where the sweep starts)
// Radial fills sweep by angle: fillAmount 0.5 of Radial360 is half a turn, whatever the rectangle's
// shape.
#pragma once

#include <array>
#include <string>

#include "engine/core/versioned_string.h"
#include "engine/ui/graphic.h"

namespace engine {

enum class ImageType { Simple = 0, Filled = 1 };
enum class FillMethod { Horizontal = 0, Vertical = 1, Radial90 = 2, Radial180 = 3, Radial360 = 4 };

// The visible part of an image as a triangle fan in the rectangle's normalised coordinates
// ((0,0) lower-left, (1,1) upper-right; also the sprite's texture coordinates). points[0] is the
// fan's centre for radial fills and a corner otherwise. count is 0 when nothing shows.
struct FillShape {
  static constexpr int kMaxPoints = 8;
  int count = 0;
  std::array<Vec2, kMaxPoints> points{};
  // The area covered, as a fraction of the whole rectangle.
  float Area() const;
  bool Contains(Vec2 normalisedPoint) const;
};

FillShape ComputeFill(ImageType type, FillMethod method, int origin, float amount, bool clockwise);

class Image final : public Graphic {
 public:
  VersionedString sprite{look_};  // resolved once per change
  Watched<ImageType> type{look_, ImageType::Simple};
  Watched<FillMethod> fillMethod{look_, FillMethod::Radial360};
  Watched<int> fillOrigin{look_, 0};
  Watched<float> fillAmount{look_, 1.0f};  // clamped to 0..1 when used
  Watched<bool> fillClockwise{look_, true};
  Watched<bool> preserveAspect{look_, false};

  FillShape Fill() const { return ComputeFill(type, fillMethod, fillOrigin, fillAmount, fillClockwise); }
};

}  // namespace engine
