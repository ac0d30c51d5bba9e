// A non-humanoid target's combo count and its rocking under the blows (see not_humanoid_target.h).
#include "game/combat/not_humanoid_target.h"

#include <cmath>

#include "engine/core/fields.h"
#include "engine/core/object.h"
#include "engine/core/world.h"
#include "game/combat/fighter.h"
#include "game/combat/fighter_controller.h"
#include "game/core/events.h"

namespace game {

// Listens for two player events: the start of a combo is passed on to the target's controller, and
// a blow starts a swing that OnUpdate plays out and damps. The two paths share no state.
void NotHumanoidTarget::OnEnable() {
  AddEvent(EventName::PlayerComboBegin, IntAction::Of<&NotHumanoidTarget::ComboBegun>(this));
  AddEvent(EventName::PlayerHit, IntAction::Of<&NotHumanoidTarget::Struck>(this));
}

void NotHumanoidTarget::ComboBegun(int) {
  FighterController* self = GetComponent<FighterController>();
  // Only the current opponent counts the combo, so other targets in the scene keep their
  // allowance.
  if (self && self->isNotHumanoid && Fighter::Opponent.Get() == self) self->NotHumanoidDestroyCheck(0);
}

void NotHumanoidTarget::Struck(int) {
  // A new blow restarts the swing at full lean (the cosine of phase 0 is 1) instead of adding to
  // the old one.
  wobble_ = wobbleDegrees;
  phase_ = 0.0f;
}

void NotHumanoidTarget::OnUpdate() {
  engine::GameObject* b = body.Get();
  if (!b || wobble_ <= 0.01f) return;
  const float dt = world().time().deltaTime;
  phase_ += dt * 18.0f;
  // Exponential decay gives the same curve at any frame rate: 9 degrees falls below the 0.01
  // cutoff after about 1.7 seconds.
  wobble_ *= std::exp(-4.0f * dt);
  const float lean = wobble_ * std::cos(phase_);
  // This replaces the body's local rotation, so the body has to rest at zero angles.
  b->transform().SetLocalEulerAngles(engine::Vec3(-lean, 0.0f, 0.0f));
}

namespace {
const engine::Registration<NotHumanoidTarget> kNotHumanoidTarget("NotHumanoidTarget", [](auto& t) {
  t.template Base<BrioBase>();
  t.Field("wobbleDegrees", &NotHumanoidTarget::wobbleDegrees);
  t.Field("body", &NotHumanoidTarget::body);
  t.Operation("ComboBegun", &NotHumanoidTarget::ComboBegun);
});
}  // namespace

}  // namespace game
