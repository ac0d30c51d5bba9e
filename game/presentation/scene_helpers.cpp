// The arenas' scenery helpers (see scene_helpers.h).
#include "game/presentation/scene_helpers.h"

#include "engine/animation/animator.h"
#include "engine/core/fields.h"
#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/random.h"
#include "engine/core/transform.h"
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

void RandomizeAnimatorPlay::OnStart() {
  engine::Animator* animator = GetComponent<engine::Animator>();
  if (!animator) return;
  const engine::AnimatorStateInfo state = animator->GetCurrentAnimatorStateInfo(0);
  if (!state.valid) return;
  // The draw comes from a stream of the prop's own, seeded by the run's seed and the prop's place in
  // the scene: adding or removing scenery never changes the fight's draws, and a seed replays both.
  // FNV-1a over the names and sibling places from the prop up to its root.
  uint64_t place = 0xcbf29ce484222325ull;
  for (const engine::Transform* t = &transform(); t; t = t->Parent()) {
    for (const char c : t->gameObject().Name()) place = (place ^ uint8_t(c)) * 0x100000001b3ull;
    place = (place ^ uint64_t(t->SiblingIndex() + 1)) * 0x100000001b3ull;
  }
  engine::Random random(world().seed() ^ place ^ 0x7363656e657279ull);
  // A uniform draw in [0, 1): never the very end, which would show the loop's first pose twice.
  float t = random.Range(0.0f, 1.0f);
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
