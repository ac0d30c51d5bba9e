// Colliders: registration with the physics and the primitive shapes.
#include "engine/physics/collider.h"

#include "engine/core/fields.h"
#include "engine/core/world.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigidbody.h"

namespace engine {
namespace {

// Ties colliders into the physics and turns a primitive's fields into a ShapeDesc. Enabling
// registers a collider, which sets proxy_, and removal clears it. Describe gives unscaled values,
// since the physics applies the object's scale when it builds the Bullet shape.
const Registration<Collider> kCollider("Collider", [](auto& t) {
  t.Field("isTrigger", &Collider::isTrigger);
  t.Field("center", &Collider::center);
});

const Registration<BoxCollider> kBox("BoxCollider", [](auto& t) {
  t.template Base<Collider>();
  t.Field("size", &BoxCollider::size);
});

const Registration<SphereCollider> kSphere("SphereCollider", [](auto& t) {
  t.template Base<Collider>();
  t.Field("radius", &SphereCollider::radius);
});

const Registration<CapsuleCollider> kCapsule("CapsuleCollider", [](auto& t) {
  t.template Base<Collider>();
  t.Field("radius", &CapsuleCollider::radius);
  t.Field("height", &CapsuleCollider::height);
  t.Field("direction", &CapsuleCollider::direction);
});

}  // namespace

Collider::~Collider() {
  // Still set only if OnDisable has not run; the physics' proxy keeps a plain pointer to this
  // collider and must not outlive it.
  if (proxy_) world().GetSystem<Physics>().Remove(*this);
}

void Collider::OnEnable() { world().GetSystem<Physics>().Add(*this); }

void Collider::OnDisable() {
  if (proxy_) world().GetSystem<Physics>().Remove(*this);
}

Rigidbody* Collider::AttachedRigidbody() const {
  // Starts at the collider's own object, so a body there wins; a disabled body is passed over and
  // the search goes on upwards.
  for (const Transform* t = &transform(); t; t = t->Parent())
    if (Rigidbody* rb = t->gameObject().GetComponent<Rigidbody>(); rb && rb->IsActiveAndEnabled()) return rb;
  return nullptr;
}

ShapeDesc BoxCollider::Describe() {
  ShapeDesc d;
  d.kind = ShapeDesc::Kind::Box;
  d.center = center;
  d.size = size;
  return d;
}

ShapeDesc SphereCollider::Describe() {
  ShapeDesc d;
  d.kind = ShapeDesc::Kind::Sphere;
  d.center = center;
  d.radius = radius;
  return d;
}

ShapeDesc CapsuleCollider::Describe() {
  ShapeDesc d;
  d.kind = ShapeDesc::Kind::Capsule;
  d.center = center;
  d.radius = radius;
  d.height = height;
  // A value outside 0 to 2 becomes y, so 3 or -1 gives 1; the physics indexes the scale vector
  // with it.
  d.axis = direction < 0 || direction > 2 ? 1 : direction;
  return d;
}

}  // namespace engine
