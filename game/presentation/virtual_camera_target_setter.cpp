// The virtual cameras' follow targets and the fight camera's framing (see virtual_camera_target_setter.h).
#include "game/presentation/virtual_camera_target_setter.h"

#include "engine/animation/animator.h"
#include "engine/camera_rig/camera_rig.h"
#include "engine/core/fields.h"
#include "engine/core/world.h"
#include "game/combat/fighter.h"
#include "game/combat/fighter_controller.h"
#include "game/combat/fighter_data.h"
#include "game/core/events.h"

namespace game {

namespace {

// Aims the camera rig on the same object at a fighter, a head bone or a scene object, and lets the
// player's fight camera copy its framing from the opponent's data. Enabling subscribes the
// handlers that suit targetType; the start step calls the same handlers directly for fighters set
// earlier. Both routes look the target up afresh through the global fighter handles, so the
// integer an event carries is ignored.
engine::Transform* HeadBone(FighterController* fighter) {
  if (!fighter) return nullptr;
  engine::Animator* animator = fighter->animator.Get();
  return animator ? animator->GetBoneTransform(engine::HumanBone::Head) : nullptr;
}

}  // namespace

void VirtualCameraTargetSetter::OnEnable() {
  // Other falls in neither group, so it subscribes to nothing here and relies on OnStart.
  const bool playerSide = targetType == TargetType::Player || targetType == TargetType::PlayerHead;
  const bool opponentSide = targetType == TargetType::Opponent || targetType == TargetType::OpponentHead;
  if (playerSide) AddEvent(EventName::PlayerFighterSet, IntAction::Of<&VirtualCameraTargetSetter::SetTarget>(this));
  // The framing values belong to the opponent, so the player's camera listens for the opponent
  // here; a PlayerHead camera keeps its own framing even with setParams on.
  if (targetType == TargetType::Player && setParams)
    AddEvent(EventName::OpponentFighterSet, IntAction::Of<&VirtualCameraTargetSetter::SetCamParams>(this));
  if (opponentSide) AddEvent(EventName::OpponentFighterSet, IntAction::Of<&VirtualCameraTargetSetter::SetTarget>(this));
}

// The fighters outlive the arena: they were usually set before this camera existed.
void VirtualCameraTargetSetter::OnStart() {
  if (isSet) return;
  SetTarget(0);
  if (isSet && targetType == TargetType::Player && setParams) SetCamParams(0);
}

engine::Transform* VirtualCameraTargetSetter::ResolveTarget() const {
  switch (targetType) {
    case TargetType::Player:
      return Fighter::Player ? &Fighter::Player->transform() : nullptr;
    case TargetType::Opponent:
      return Fighter::Opponent ? &Fighter::Opponent->transform() : nullptr;
    case TargetType::PlayerHead:
      return HeadBone(Fighter::Player.Get());
    case TargetType::OpponentHead:
      return HeadBone(Fighter::Opponent.Get());
    case TargetType::Other:
      return target ? &target->transform() : nullptr;
  }
  return nullptr;
}

void VirtualCameraTargetSetter::SetTarget(int) {
  engine::Transform* t = ResolveTarget();
  // While the fighter is missing, isSet stays false and the rig keeps its current target; a later
  // event tries again.
  if (!t) return;
  if (engine::CameraRig* rig = GetComponent<engine::CameraRig>()) rig->SetFollow(t);
  isSet = true;
}

void VirtualCameraTargetSetter::SetCamParams(int) {
  FighterController* opponent = Fighter::Opponent.Get();
  const FighterData* data = opponent ? opponent->fighterData.Get() : nullptr;
  engine::CameraRig* rig = GetComponent<engine::CameraRig>();
  if (!data || !rig) return;
  rig->screenX = data->screenX;
  rig->cameraDistance = data->cameraDistance;
  const engine::Vec3 e = transform().EulerAngles();
  // Pitch is kept, yaw replaced and roll zeroed: angles (20, 90, 5) with a cameraAngle of 35
  // become (20, 35, 0).
  transform().SetEulerAngles({e.x, data->cameraAngle, 0.0f});
}

namespace {
const engine::Registration<VirtualCameraTargetSetter> kVirtualCameraTargetSetter(
    "VirtualCameraTargetSetter", [](auto& t) {
      t.template Base<BrioBase>();
      t.Field("targetType", &VirtualCameraTargetSetter::targetType);
      t.Field("target", &VirtualCameraTargetSetter::target);
      t.Field("setParams", &VirtualCameraTargetSetter::setParams);
      t.Operation("SetTarget", &VirtualCameraTargetSetter::SetTarget);
      t.Operation("SetCamParams", &VirtualCameraTargetSetter::SetCamParams);
    });
}  // namespace

}  // namespace game
