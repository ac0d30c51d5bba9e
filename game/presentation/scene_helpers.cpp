// The arenas' scenery helpers (see scene_helpers.h).
#include "game/presentation/scene_helpers.h"

#include "engine/animation/animator.h"
#include "engine/core/fields.h"
#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/random.h"
#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "engine/physics/collision.h"
#include "engine/physics/rigidbody.h"
#include "game/combat/fighter_controller.h"

namespace game {

void RopeTrigger::OnCollisionEnter(const engine::Collision& collision) {
  if (!Enabled() || !collision.gameObject) return;
  // The fighter's body, or a limb collider of it.
  engine::GameObject* other = collision.rigidbody ? &collision.rigidbody->gameObject() : collision.gameObject;
  if (!other->GetComponent<FighterController>() && !collision.gameObject->GetComponent<FighterController>()) return;
  engine::Rigidbody* body = GetComponent<engine::Rigidbody>();
  if (!body || !body->isKinematic) return;
  body->isKinematic = false;
  body->WakeUp();
  engine::Log::Debug("Rope \"{}\": released by \"{}\"", gameObject().Name(), other->Name());
  Invoke("SetDisabled", kSwingSeconds);
}

void RopeTrigger::SetDisabled(int) {
  SetEnabled(false);
  if (engine::Rigidbody* body = GetComponent<engine::Rigidbody>()) {
    body->isKinematic = true;
    body->SetVelocity(engine::Vec3(0.0f));
    body->SetAngularVelocity(engine::Vec3(0.0f));
  }
  if (engine::Collider* collider = GetComponent<engine::Collider>()) collider->SetEnabled(false);
}

namespace {

// The scenery's own random stream for one object: it follows the world's seed (a headless run stays
// the same for a seed) but never draws from the world's stream, so how much of the arena moves
// changes nothing of the fight's chances.
engine::Random SceneryStream(const engine::World& world, const engine::Transform& t) {
  uint64_t h = 1469598103934665603ull;
  for (const engine::Transform* p = &t; p; p = p->Parent()) {
    for (char c : p->gameObject().Name()) h = (h ^ uint64_t(uint8_t(c))) * 1099511628211ull;
    h = (h ^ uint64_t(p->SiblingIndex() + 1)) * 1099511628211ull;
  }
  return engine::Random(world.seed() * 0x9E3779B97F4A7C15ull ^ h);
}

}  // namespace

void RandomizeAnimatorPlay::OnStart() {
  engine::Animator* animator = GetComponent<engine::Animator>();
  if (!animator) return;
  const engine::AnimatorStateInfo state = animator->GetCurrentAnimatorStateInfo(0);
  if (!state.valid) return;
  // A uniform draw in [0, 1): never the very end, which would show the loop's first pose twice.
  engine::Random stream = SceneryStream(world(), transform());
  float t = stream.Range(0.0f, 1.0f);
  if (t >= 1.0f) t = 0.0f;
  animator->Play(state.fullPathHash, 0, t);
}

void SetPassiveOnAwake::OnCreate() {
  if (isActive) gameObject().SetActive(false);
}

namespace {
const engine::Registration<RopeTrigger> kRopeTrigger("RopeTrigger", [](auto& t) {
  t.Operation("SetDisabled", &RopeTrigger::SetDisabled);
});
const engine::Registration<RandomizeAnimatorPlay> kRandomizeAnimatorPlay("RandomizeAnimatorPlay", [](auto&) {});
const engine::Registration<SetPassiveOnAwake> kSetPassiveOnAwake("SetPassiveOnAwake", [](auto& t) {
  t.Field("isActive", &SetPassiveOnAwake::isActive);
});
}  // namespace

}  // namespace game
