// The player's shadow follows the player's head (see fast_shadow_target_setter.h).
#include "game/presentation/fast_shadow_target_setter.h"

#include "engine/animation/animator.h"
#include "engine/core/fields.h"
#include "engine/core/world.h"
#include "engine/render/blob_shadow.h"
#include "game/combat/fighter.h"
#include "game/combat/fighter_controller.h"
#include "game/core/events.h"

namespace game {

// Points the BlobShadow on this object at the player, both when the fighter-set event arrives and
// from OnStart, which covers a player set before the subscription. isSet only keeps OnStart from
// repeating the work; the event retargets every time, so a replaced fighter is picked up.
void FastShadowTargetSetter::OnEnable() {
  AddEvent(EventName::PlayerFighterSet, IntAction::Of<&FastShadowTargetSetter::SetTarget>(this));
}

void FastShadowTargetSetter::OnStart() {
  if (!isSet) SetTarget(0);
}

void FastShadowTargetSetter::SetTarget(int) {
  FighterController* player = Fighter::Player.Get();
  // Leaves isSet false, so OnStart can still try if this call came before it.
  if (!player) return;
  engine::Animator* animator = player->animator.Get();
  engine::Transform* head = animator ? animator->GetBoneTransform(engine::HumanBone::Head) : nullptr;
  // Without an animator or a head bone the shadow follows the fighter's own object instead.
  if (engine::BlobShadow* shadow = GetComponent<engine::BlobShadow>())
    shadow->SetFollowed(head ? &head->gameObject() : &player->gameObject());
  isSet = true;
}

namespace {
const engine::Registration<FastShadowTargetSetter> kFastShadowTargetSetter("FastShadowTargetSetter", [](auto& t) {
  t.template Base<BrioBase>();
  t.Operation("SetTarget", &FastShadowTargetSetter::SetTarget);
});
}  // namespace

}  // namespace game
