// The rigid-body part of FighterController: the body it moves along the path, a dead minion's body
// left to lie, the height guard of every physics step, and equipment thrown away.
#include "engine/animation/animator.h"
#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "engine/physics/mesh_collider.h"
#include "engine/physics/rigidbody.h"
#include "game/combat/fighter_controller.h"
#include "game/shop/equipment_placer.h"

namespace game {

// OnCreate calls this once. The methods below reach the body through this weak handle and test it
// first, so a fighter with no rigidbody skips its body work.
void FighterController::FindBody() { rigidbody_ = GetComponent<engine::Rigidbody>(); }

// Die calls this for a minion, whose body stays in the arena until DestroyImm runs three seconds
// later. It is made kinematic before its collider goes, so that physics does not carry it off with
// nothing to rest on.
void FighterController::SettleDeadMinionBody() {
  if (engine::Rigidbody* rb = rigidbody_.Get()) rb->isKinematic = true;
  if (engine::Collider* col = GetComponent<engine::Collider>()) col->SetEnabled(false);
}

void FighterController::FreezeBodyRotation() {
  if (engine::Rigidbody* rb = rigidbody_.Get()) rb->freezeRotation = true;
}

void FighterController::MoveBody(const engine::Vec3& position) {
  if (engine::Rigidbody* rb = rigidbody_.Get()) rb->MovePosition(position);
}

void FighterController::OnFixedUpdate() {
  engine::Rigidbody* rb = rigidbody_.Get();
  if (!rb) return;
  engine::Vec3 p = rb->Position();
  // Only the upper side is limited: a body at 0.35 is put back to 0.1 with x and z kept, while one
  // at 0.05 or below zero is left alone.
  if (p.y > 0.1f) {
    p.y = 0.1f;
    rb->SetPosition(p);
  }
}

void FighterController::ThrowEquipment(engine::GameObject* obj) {
  if (animator) animator->SetTrigger("Throw");
  throwObj = obj;
}

// Second half of a throw: ThrowEquipment only stores the object and triggers the animation, and
// the object is detached and pushed here. If it was destroyed in between, the handle reads null
// and nothing is thrown.
void FighterController::ThrowCall() {
  engine::GameObject* thrown = throwObj.Get();
  if (!thrown) return;
  thrown->transform().SetParent(nullptr, true);
  auto& body = thrown->AddComponent<engine::Rigidbody>();
  body.collisionDetectionMode = engine::CollisionDetectionMode::ContinuousDynamic;
  body.AddForce(engine::kUp * 2.25f + transform().Forward() * 2.0f + transform().Right() * 2.0f,
                engine::ForceMode::Impulse);
  StartRoutine(MakeThrownBreakable(thrown));
}

engine::Routine FighterController::MakeThrownBreakable(engine::GameObject* thrown) {
  // The object may be destroyed during the wait, so it is looked up again through a handle; the
  // raw parameter must not be used after the co_await.
  engine::Handle<engine::GameObject> keep(thrown);
  co_await engine::WaitSeconds{0.25f};
  engine::GameObject* obj = keep.Get();
  if (!obj) co_return;
  EquipmentPlacer* eq = obj->GetComponent<EquipmentPlacer>();
  if (!eq) co_return;
  eq->destroyable = true;
  for (const auto& look : eq->deformationObjects) {
    engine::GameObject* o = look.Get();
    if (!o || !o->ActiveInHierarchy()) continue;
    auto& collider = o->AddComponent<engine::MeshCollider>();
    collider.convex = true;
    // One collider is enough: the first look that is active gets it and the rest are skipped.
    break;
  }
}

}  // namespace game
