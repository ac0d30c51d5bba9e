// The shop's camera (see shop_camera_enabler.h).
#include "game/shop/shop_camera_enabler.h"

#include "engine/animation/animator.h"
#include "engine/core/fields.h"
#include "engine/render/camera.h"
#include "game/combat/fighter.h"
#include "game/combat/fighter_controller.h"
#include "game/core/events.h"

namespace game {

void ShopCameraEnabler::OnEnable() {
  engine::Transform* parent = transform().Parent();
  // The resting place is captured again at each enable. It is what SetDefaults restores, so it has
  // to be read before the camera starts following the fighter.
  defaultParent = parent ? &parent->gameObject() : nullptr;
  defaultPosition = transform().Position();
  defaultAngles = transform().EulerAngles();
  AddEvent(EventName::ShopOpened, IntAction::Of<&ShopCameraEnabler::SetDefaults>(this));
  AddEvent(EventName::ShopOpened, IntAction::Of<&ShopCameraEnabler::EnableCamera>(this));
  AddEvent(EventName::ShopClosed, IntAction::Of<&ShopCameraEnabler::DisableCamera>(this));
  AddEvent(EventName::UnlockScreenShown, IntAction::Of<&ShopCameraEnabler::EnableCamera>(this));
  AddEvent(EventName::UnlockScreenHidden, IntAction::Of<&ShopCameraEnabler::DisableCamera>(this));
}

void ShopCameraEnabler::OnLateUpdate() {
  if (!followPlayer) return;
  FighterController* player = Fighter::Player.Get();
  if (!player) return;
  const engine::Transform& body = player->transform();
  // For a fighter at the origin facing +z with y up, the camera stands at (0, 1.2, 4.25). Without
  // a head bone it aims at a point 1.5 above the feet, so look is (0, 0.3, -4.25), back towards
  // the fighter.
  const engine::Vec3 at = body.Position() + body.Forward() * 4.25f + engine::kUp * 1.2f;
  transform().SetPosition(at);
  engine::Animator* animator = player->animator.Get();
  const engine::Transform* head = animator ? animator->GetBoneTransform(engine::HumanBone::Head) : nullptr;
  const engine::Vec3 look = (head ? head->Position() : body.Position() + engine::kUp * 1.5f) - at;
  // A vector of almost no length cannot be normalized without dividing by zero; in that case the
  // camera keeps its previous direction.
  if (glm::length(look) > 1e-4f) transform().SetForward(glm::normalize(look));
}

void ShopCameraEnabler::SetDefaults(int) {
  engine::GameObject* parent = defaultParent.Get();
  // The parent is set first, so that changing it cannot disturb the position and angles restored
  // after it. If the old parent no longer exists, the camera is left without one.
  transform().SetParent(parent ? &parent->transform() : nullptr);
  transform().SetPosition(defaultPosition);
  transform().SetEulerAngles(defaultAngles);
}

void ShopCameraEnabler::EnableCamera(int) {
  if (engine::Camera* camera = GetComponent<engine::Camera>()) camera->SetEnabled(true);
  followPlayer = true;
}

void ShopCameraEnabler::DisableCamera(int) {
  SetDefaults(0);
  if (engine::Camera* camera = GetComponent<engine::Camera>()) camera->SetEnabled(false);
  // This must be cleared as well as the camera switched off: left true, the next OnLateUpdate
  // would pull the transform away from the place SetDefaults has just restored.
  followPlayer = false;
}

namespace {
const engine::Registration<ShopCameraEnabler> kShopCameraEnabler("ShopCameraEnabler", [](auto& t) {
  t.Field("followPlayer", &ShopCameraEnabler::followPlayer);
  t.Operation("SetDefaults", &ShopCameraEnabler::SetDefaults);
  t.Operation("EnableCamera", &ShopCameraEnabler::EnableCamera);
  t.Operation("DisableCamera", &ShopCameraEnabler::DisableCamera);
});
}  // namespace

}  // namespace game
