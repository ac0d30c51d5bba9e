// A breakable object's damage steps (see bonus_object.h).
#include "game/feedback/bonus_object.h"

#include <algorithm>

#include "engine/core/fields.h"
#include "engine/core/object.h"
#include "engine/render/particle_system.h"
#include "game/combat/fighter.h"
#include "game/core/events.h"

namespace game {

void BonusObject::OnEnable() {
  if (objectStepsOnHit.empty()) return;
  AddEvent(EventName::PlayerHit, IntAction::Of<&BonusObject::GetHit>(this));
  AddEvent(EventName::RoundReset, IntAction::Of<&BonusObject::ResetObject>(this));
  AddEvent(EventName::OpponentLost, IntAction::Of<&BonusObject::Break>(this));
}

void BonusObject::Show(int step, bool visible) {
  // A step out of range is ignored. With an empty list LastStep() is -1, so no index gets through.
  if (step < 0 || step > LastStep()) return;
  if (engine::GameObject* o = objectStepsOnHit[size_t(step)].Get()) o->SetActive(visible);
}

void BonusObject::GetHit(int) {
  if (isDestroyed || objectStepsOnHit.empty()) return;
  // Hiding comes before showing because at the last step both calls reach the same object, which
  // must end up visible. With three steps the blows give 1, 2, 2.
  Show(getHitCount, false);
  getHitCount = std::min(LastStep(), getHitCount + 1);
  Show(getHitCount, true);
  if (engine::ParticleSystem* p = particleOnHit.Get()) p->Play();
}

void BonusObject::ResetObject(int) {
  if (Fighter::IsResurrectionEnabled || objectStepsOnHit.empty()) return;
  getHitCount = 0;
  // All the steps are set, not just the current one, since Break may have hidden them all or shown
  // the last.
  for (int i = 0; i <= LastStep(); ++i) Show(i, i == 0);
  isDestroyed = false;
}

void BonusObject::Break(int) {
  if (isDestroyed || objectStepsOnHit.empty()) return;
  // From here on GetHit and a second Break return early, so the break particles play once until
  // ResetObject clears the flag.
  isDestroyed = true;
  if (disableObjectOnDead) {
    for (int i = 0; i <= LastStep(); ++i) Show(i, false);
  } else {
    Show(LastStep(), true);
  }
  if (engine::ParticleSystem* p = particleOnDead.Get()) p->Play();
}

namespace {
const engine::Registration<BonusObject> kBonusObject("BonusObject", [](auto& t) {
  t.template Base<BrioBase>();
  t.Field("particleOnDead", &BonusObject::particleOnDead);
  t.Field("particleOnHit", &BonusObject::particleOnHit);
  t.Field("objectStepsOnHit", &BonusObject::objectStepsOnHit);
  t.Field("disableObjectOnDead", &BonusObject::disableObjectOnDead);
  t.Operation("GetHit", &BonusObject::GetHit);
  t.Operation("ResetObject", &BonusObject::ResetObject);
  t.Operation("Break", &BonusObject::Break);
});
}  // namespace

}  // namespace game
