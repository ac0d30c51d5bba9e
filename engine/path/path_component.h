// The scene component that carries a looping Bezier path (content type "BezierPath", field
// "points"), answering in world space. The fighters walk the one on the object tagged "Path".
#pragma once

#include <cstdint>

#include "engine/core/component.h"
#include "engine/path/bezier_path.h"

namespace engine {

class BezierPathComponent : public Component {
 public:
  // Control points in the object's own space, as content gives them.
  BezierPath path;

  // World space: the object's position and rotation apply, and its scale (taken as uniform, the x
  // axis) scales lengths.
  float Length() const;
  Vec3 PointAtDistance(float distance) const;
  Vec3 DirectionAtDistance(float distance) const;
  float ClosestDistance(const Vec3& worldPoint) const;
  // The point and the direction at a distance, as the two calls above give them, with one search;
  // `walker` spares even that while the distance stays the same (BezierPath::Walker).
  BezierPath::Spot SpotAtDistance(float distance, BezierPath::Walker& walker) const;

 private:
  float Scale() const;
  mutable float scale_ = 1.0f;
  mutable uint32_t scaleVersion_ = 0;  // the world version scale_ was worked out for; 0 for none
};

}  // namespace engine
