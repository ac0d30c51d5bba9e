// Framing geometry (see framing.h).
#include "engine/camera_rig/framing.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {
// Relates distance to view size: distance times the tangent of half the field of view is half the
// view's height there, and aspect turns that into half the width. FramedPosition uses this to step
// back from the target, and FitDistance solves it for distance. The angle clamp keeps the tangent
// finite and above zero.
float TanHalfFov(const Lens& lens) { return std::tan(glm::radians(std::clamp(lens.fieldOfView, 1.0f, 179.0f)) * 0.5f); }
}  // namespace

Vec3 FramedPosition(const Vec3& target, const Quat& rotation, float distance, float screenX, float screenY,
                    const Lens& lens) {
  const float halfHeight = distance * TanHalfFov(lens);
  const float halfWidth = halfHeight * std::max(lens.aspect, 1e-3f);
  // Where the target sits in the camera's axes at that screen point.
  const float x = (screenX - 0.5f) * 2.0f * halfWidth;
  // At 90 degrees and distance 6, halfHeight is 6, so screenY 0.75 gives y = -3.
  const float y = (0.5f - screenY) * 2.0f * halfHeight;
  return target - rotation * Vec3(x, y, distance);
}

float FitDistance(const ViewBounds& bounds, const Lens& lens, float fill) {
  const float f = std::clamp(fill, 0.05f, 1.0f);
  const float tanHalf = TanHalfFov(lens);
  const float byHeight = bounds.halfSize.y / (f * tanHalf);
  const float byWidth = bounds.halfSize.x / (f * tanHalf * std::max(lens.aspect, 1e-3f));
  // Distance runs to the centre, so the half depth is added to fit the front face.
  return std::max(byHeight, byWidth) + bounds.halfSize.z;
}

}  // namespace engine
