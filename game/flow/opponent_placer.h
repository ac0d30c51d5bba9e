// Placement of the opponent on the ground: the ray cast that puts a point onto the arena's floor.
#pragma once

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace game {

class OpponentPlacer : public engine::Component {
 public:
  // The ground point under `source`: a ray from 5 above it, straight down, at most 10 long, against
  // the layers "Default" and "Environment"; `source` unchanged when nothing is hit.
  static engine::Vec3 GetCorrectedTarget(const engine::Vec3& source);
};

}  // namespace game
