// The timing bar's light points (see bar_particle_helper.h).
#include "game/combat/bar_particle_helper.h"

#include <algorithm>
#include <cmath>

#include "engine/animation/animator.h"
#include "engine/core/fields.h"

namespace game {

// Maps the bar's animation time to a segment number and, on every update, recolours the points so
// that the one under the needle stands out. With nine segments, time 0 gives 9.91 and so segment
// 9, time 0.25 gives 5.41 and so 5, and time 0.5 gives 0.91, raised to 1. Without the 0.01, time 0
// would give 10, one past the end.
int BarParticleHelper::PointerPositionAt(float normalizedTime, int barCount) {
  const float f = normalizedTime - std::floor(normalizedTime);
  const float v = 1.0f - 2.0f * std::fabs(0.5f - f);
  const float n = float(barCount);
  return int(std::max(n - (v + 0.01f) * n + 1.0f, 1.0f));
}

int BarParticleHelper::GetPointerPosition() const {
  const engine::Animator* a = barAnimator.Get();
  // Without an animator the time counts as 0, which lights segment `barCount`.
  const float t = a ? a->GetCurrentAnimatorStateInfo(0).normalizedTime : 0.0f;
  return PointerPositionAt(t, barCount);
}

void BarParticleHelper::OnUpdate() {
  if (points.empty()) return;
  const int lit = GetPointerPosition();
  for (size_t i = 0; i < points.size(); ++i) {
    // Segments count from 1 and the vector from 0.
    if (engine::Image* p = points[i].Get()) p->color = int(i) + 1 == lit ? litColor : idleColor;
  }
}

namespace {
const engine::Registration<BarParticleHelper> kBarParticleHelper("BarParticleHelper", [](auto& t) {
  t.template Base<BrioBase>();
  t.Field("barAnimator", &BarParticleHelper::barAnimator);
  t.Field("barCount", &BarParticleHelper::barCount);
  t.Field("points", &BarParticleHelper::points);
  t.Field("litColor", &BarParticleHelper::litColor);
  t.Field("idleColor", &BarParticleHelper::idleColor);
});
}  // namespace

}  // namespace game
