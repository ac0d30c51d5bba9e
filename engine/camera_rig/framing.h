// The geometry of framing: where a camera of a given rotation and lens must stand to show a point
// at a chosen place on the screen, and how far back it must stand to fit a group's bounds.
// Screen positions are fractions of the view: x from the left edge, y from the top edge, so
// (0.5, 0.5) is the centre and a larger y puts the target lower on the screen.
#pragma once

#include "engine/core/math.h"

namespace engine {

struct Lens {
  float fieldOfView = 60.0f;    // vertical, degrees
  float aspect = 9.0f / 16.0f;  // width over height
};

struct CameraPose {
  Vec3 position{0.0f};
  Quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
};

// The camera position that puts `target` at screen point (screenX, screenY), `distance` metres in
// front of the camera (measured along its view axis).
Vec3 FramedPosition(const Vec3& target, const Quat& rotation, float distance, float screenX, float screenY,
                    const Lens& lens);

// Bounds of spheres in the camera's axes (x right, y up, z forward), as offsets from their centre.
struct ViewBounds {
  Vec3 center{0.0f};    // world position of the bounds' centre
  Vec3 halfSize{0.0f};  // half extents along the camera's right, up and forward
};

// The distance from the bounds' centre at which the bounds' front face fills `fill` (0..1) of the
// view's height or width, whichever is tighter.
float FitDistance(const ViewBounds& bounds, const Lens& lens, float fill);

}  // namespace engine
