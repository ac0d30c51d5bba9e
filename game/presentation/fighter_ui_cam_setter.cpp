// The portrait camera setters (see fighter_ui_cam_setter.h).
#include "game/presentation/fighter_ui_cam_setter.h"

#include "engine/animation/animator.h"
#include "engine/core/fields.h"
#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "game/combat/fighter.h"
#include "game/combat/fighter_controller.h"
#include "game/combat/fighter_data.h"

namespace game {

void FighterUICamSetter::OnCreate() {
  engine::Handle<FighterUICamSetter>& side = followPlayer ? Player : Opponent;
  FighterUICamSetter* older = side.Get();
  if (older && older != this) world().Destroy(*older);
  side = this;
}

void FighterUICamSetter::OnEnable() {
  // Each portrait is drawn every other frame, the two sides on alternate frames: a head in a small
  // frame at thirty pictures a second looks the same to the player, and a frame draws one portrait.
  if (engine::Camera* camera = GetComponent<engine::Camera>()) {
    camera->refreshInterval = 2;
    camera->refreshPhase = followPlayer ? 0 : 1;
  }
  AddEvent(followPlayer ? EventName::PlayerFighterSet : EventName::OpponentFighterSet,
           IntAction::Of<&FighterUICamSetter::SetTarget>(this));
}

// The fighter may have been set before this setter was enabled.
void FighterUICamSetter::OnStart() {
  if (!isSet) SetTarget(0);
}

void FighterUICamSetter::SetTarget(int) {
  isSet = true;
  FighterController* fighter = (followPlayer ? Fighter::Player : Fighter::Opponent).Get();
  if (!fighter) return;
  engine::Animator* animator = fighter->animator.Get();
  engine::Transform* head = animator ? animator->GetBoneTransform(engine::HumanBone::Head) : nullptr;
  if (!head) return;
  transform().SetParent(head, false);
  const FighterData* data = fighter->fighterData.Get();
  transform().SetLocalPosition(data ? data->UIIconOffset : engine::Vec3(0.0f));
  transform().SetLocalEulerAngles(data ? data->UIIconAngles : engine::Vec3(0.0f));
}

namespace {
const engine::Registration<FighterUICamSetter> kFighterUICamSetter("FighterUICamSetter", [](auto& t) {
  t.template Base<BrioBase>();
  t.Field("followPlayer", &FighterUICamSetter::followPlayer);
  t.Operation("SetTarget", &FighterUICamSetter::SetTarget);
});
}  // namespace

}  // namespace game
