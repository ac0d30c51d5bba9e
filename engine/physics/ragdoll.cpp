// Ragdoll: switches its bones between resting (animated) and simulated.
#include "engine/physics/ragdoll.h"

#include "engine/core/fields.h"
#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/transform.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"

namespace engine {
namespace {

// Turns the paths in bones into handles and local poses kept in bones_, which both switches then
// walk. Rest and Simulate bind on first use, so a direct Bind serves to read changed paths or take
// a new resting pose. A bone whose body no longer resolves is skipped.
const Registration<Ragdoll> kRagdoll("Ragdoll", [](auto& t) { t.Field("bones", &Ragdoll::bones); });

}  // namespace

// Overwrites the resting pose with the bones' present local transforms, so call it while they
// stand as Rest should leave them.
int Ragdoll::Bind() {
  bones_.clear();
  for (const std::string& path : bones) {
    Transform* t = transform().Find(path);
    Rigidbody* body = t ? t->gameObject().GetComponent<Rigidbody>() : nullptr;
    if (!body) {
      Log::Warning("Ragdoll on \"{}\": bone \"{}\" {}", gameObject().Name(), path,
                   t ? "has no Rigidbody and is left out" : "is missing");
      continue;
    }
    BoneState b;
    b.object = Handle<GameObject>(&t->gameObject());
    b.body = Handle<Rigidbody>(body);
    b.collider = Handle<Collider>(t->gameObject().GetComponent<Collider>());
    b.localPosition = t->LocalPosition();
    b.localRotation = t->LocalRotation();
    bones_.push_back(b);
  }
  // Set even when no bone was found, so later switches neither search nor warn again.
  bound_ = true;
  return int(bones_.size());
}

Transform* Ragdoll::Bone(int index) const {
  if (index < 0 || index >= int(bones_.size())) return nullptr;
  GameObject* o = bones_[size_t(index)].object.Get();
  return o ? &o->transform() : nullptr;
}

Rigidbody* Ragdoll::BoneBody(int index) const {
  if (index < 0 || index >= int(bones_.size())) return nullptr;
  return bones_[size_t(index)].body.Get();
}

void Ragdoll::Rest() {
  if (!bound_) Bind();
  simulated_ = false;
  for (BoneState& b : bones_) {
    Rigidbody* body = b.body.Get();
    GameObject* o = b.object.Get();
    if (!body || !o) continue;
    body->useGravity = false;
    body->isKinematic = true;
    if (Collider* c = b.collider.Get()) c->SetEnabled(false);
    // With parents listed before children, a parent is already back when its child's world
    // position is read below. That SetPosition writes the same place again, but it drops a waiting
    // MovePosition and sets teleported_.
    o->transform().SetLocalPositionAndRotation(b.localPosition, b.localRotation);
    // Kinematic bodies follow their transforms; a pose put back is a teleport, not a motion.
    body->SetPosition(o->transform().Position());
  }
}

void Ragdoll::Simulate(const Vec3& velocity) {
  if (!bound_) Bind();
  simulated_ = true;
  for (BoneState& b : bones_) {
    Rigidbody* body = b.body.Get();
    if (!body) continue;
    body->useGravity = true;
    body->isKinematic = false;
    if (Collider* c = b.collider.Get()) c->SetEnabled(true);
    // One shared velocity starts the bones moving as one piece.
    body->SetVelocity(velocity);
  }
}

}  // namespace engine
