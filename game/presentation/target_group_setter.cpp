// The fight camera's target group (see target_group_setter.h).
#include "game/presentation/target_group_setter.h"

#include "engine/animation/animator.h"
#include "engine/camera_rig/target_group.h"
#include "engine/core/fields.h"
#include "engine/core/world.h"
#include "game/combat/fighter.h"
#include "game/combat/fighter_controller.h"
#include "game/core/events.h"

namespace game {

namespace {

// Falls back to the fighter's own transform when there is no animator or head bone, so a fighter
// that exists always gives the camera something to frame.
engine::Transform* HeadOf(FighterController& fighter) {
  engine::Animator* animator = fighter.animator.Get();
  engine::Transform* head = animator ? animator->GetBoneTransform(engine::HumanBone::Head) : nullptr;
  return head ? head : &fighter.transform();
}

}  // namespace

void TargetGroupSetter::OnEnable() {
  targetGroup = GetComponent<engine::CameraTargetGroup>();
  // Either event refills both members; setting the unchanged one again does no harm.
  AddEvent(EventName::PlayerFighterSet, IntAction::Of<&TargetGroupSetter::SetTargets>(this));
  AddEvent(EventName::OpponentFighterSet, IntAction::Of<&TargetGroupSetter::SetTargets>(this));
}

void TargetGroupSetter::OnStart() { SetTargets(0); }

// A side without a fighter is skipped and its member stays as it was, to be filled when that
// fighter's event arrives.
void TargetGroupSetter::SetTargets(int) {
  engine::CameraTargetGroup* group = targetGroup.Get();
  if (!group) return;
  if (FighterController* player = Fighter::Player.Get()) group->SetTarget(0, HeadOf(*player));
  if (FighterController* opponent = Fighter::Opponent.Get()) {
    engine::Transform* target = nullptr;
    // Only a non-humanoid is searched for the child; if it has none, HeadOf still supplies a
    // transform.
    if (opponent->isNotHumanoid) target = opponent->transform().Find("CameraTarget");
    group->SetTarget(1, target ? target : HeadOf(*opponent));
  }
}

namespace {
const engine::Registration<TargetGroupSetter> kTargetGroupSetter("TargetGroupSetter", [](auto& t) {
  t.template Base<BrioBase>();
  t.Operation("SetTargets", &TargetGroupSetter::SetTargets);
});
}  // namespace

}  // namespace game
