// Rigid body state kept between physics steps; the physics applies it at each step.
#include "engine/physics/rigidbody.h"

#include "engine/core/fields.h"
#include "engine/core/world.h"
#include "engine/physics/physics.h"

namespace engine {
namespace {

// Collects what callers ask of a body between steps: velocities, forces and moves only fill
// members and flags here, and the physics, a friend of the class, reads them when it steps.
// Teleports differ in that they also write the transform at once. Enabling adds the body to the
// physics, and proxy_ tells whether there is something to remove.
const Registration<Rigidbody> kRigidbody("Rigidbody", [](auto& t) {
  t.Field("mass", &Rigidbody::mass);
  t.Field("drag", &Rigidbody::drag);
  t.Field("angularDrag", &Rigidbody::angularDrag);
  t.Field("useGravity", &Rigidbody::useGravity);
  t.Field("isKinematic", &Rigidbody::isKinematic);
  t.Field("freezeRotation", &Rigidbody::freezeRotation);
  t.Field("collisionDetectionMode", &Rigidbody::collisionDetectionMode);
});

}  // namespace

Rigidbody::~Rigidbody() {
  // A world torn down without moments still has its physics (systems go after objects).
  if (proxy_) world().GetSystem<Physics>().Remove(*this);
}

void Rigidbody::OnEnable() { world().GetSystem<Physics>().Add(*this); }

void Rigidbody::OnDisable() {
  if (proxy_) world().GetSystem<Physics>().Remove(*this);
}

// Velocity() returns the new value at once. Forces added per second stay waiting and still act
// over the step.
void Rigidbody::SetVelocity(const Vec3& v) {
  velocity_ = v;
  velocitySet_ = true;
  deltaVelocity_ = Vec3(0.0f);  // a set velocity replaces the impulses before it
  wake_ = true;
}

void Rigidbody::SetAngularVelocity(const Vec3& w) {
  angularVelocity_ = w;
  angularVelocitySet_ = true;
  torqueImpulse_ = deltaAngularVelocity_ = Vec3(0.0f);
  wake_ = true;
}

void Rigidbody::AddForce(const Vec3& force, ForceMode mode) {
  // The mass is read at the call, so changing it later does not rescale what is waiting. An
  // impulse of 6 on mass 2 adds 3 m/s; with a mass of zero or less, Force and Impulse add nothing,
  // while the other two modes still work.
  const float inverseMass = mass > 0.0f ? 1.0f / mass : 0.0f;
  switch (mode) {
    case ForceMode::Force:
      deltaVelocityPerSecond_ += force * inverseMass;
      break;
    case ForceMode::Acceleration:
      deltaVelocityPerSecond_ += force;
      break;
    case ForceMode::Impulse:
      deltaVelocity_ += force * inverseMass;
      break;
    case ForceMode::VelocityChange:
      deltaVelocity_ += force;
      break;
  }
  wake_ = true;
}

void Rigidbody::AddTorque(const Vec3& torque, ForceMode mode) {
  switch (mode) {
    case ForceMode::Force:
      torque_ += torque;
      break;
    case ForceMode::Acceleration:
      deltaAngularVelocityPerSecond_ += torque;
      break;
    case ForceMode::Impulse:
      torqueImpulse_ += torque;
      break;
    case ForceMode::VelocityChange:
      deltaAngularVelocity_ += torque;
      break;
  }
  wake_ = true;
}

Vec3 Rigidbody::Position() const { return transform().Position(); }

Quat Rigidbody::Rotation() const { return transform().Rotation(); }

void Rigidbody::SetPosition(const Vec3& p) {
  transform().SetPosition(p);
  // Otherwise the step would still carry the body to the older MovePosition target. A waiting
  // MoveRotation is kept.
  hasMove_ = false;
  teleported_ = true;
}

void Rigidbody::SetRotation(const Quat& q) {
  transform().SetRotation(q);
  hasMoveRotation_ = false;
  teleported_ = true;
}

void Rigidbody::MovePosition(const Vec3& p) {
  // The last call before a step wins. wake_ is not needed, as hasMove_ itself marks something
  // waiting.
  movePosition_ = p;
  hasMove_ = true;
}

void Rigidbody::MoveRotation(const Quat& q) {
  moveRotation_ = q;
  hasMoveRotation_ = true;
}

void Rigidbody::WakeUp() { wake_ = true; }

}  // namespace engine
