// The timing bar's light points: the bar is cut into `barCount` segments, and the one under the
// needle lights up. Segment 1 is where the needle turns at the middle of its cycle (the right end),
// segment `barCount` where it turns at the cycle's start (the left end).
#pragma once

#include <vector>

#include "engine/core/handle.h"
#include "engine/core/math.h"
#include "engine/ui/image.h"
#include "game/core/brio_base.h"

namespace engine {
class Animator;
}  // namespace engine

namespace game {

class BarParticleHelper : public BrioBase {
 public:
  // Set in the scene.
  engine::Handle<engine::Animator> barAnimator;
  int barCount = 9;
  // The light points, segment 1 first; the lit one shows `litColor`, the others `idleColor`.
  std::vector<engine::Handle<engine::Image>> points;
  engine::Color litColor{1.0f, 1.0f, 1.0f, 1.0f};
  engine::Color idleColor{1.0f, 1.0f, 1.0f, 0.18f};

  // The segment under the needle, 1 .. barCount.
  int GetPointerPosition() const;
  // The same for a needle at this normalized time.
  static int PointerPositionAt(float normalizedTime, int barCount);

  void OnUpdate() override;
};

}  // namespace game
