// A body the physics steps move: mass, gravity, velocity, forces, kinematic or dynamic. Its shape is
// every enabled non-trigger collider on its object and below it (down to the next rigid body). The
// body's frame is its object's: position and rotation are the transform's.
//
// Dynamic bodies are moved by the physics steps, which write the transform back; moving the
// transform (or SetPosition) teleports the body at the next step, keeping its velocity. Kinematic
// bodies follow their transform (or MovePosition/MoveRotation) and push dynamic bodies out of the
// way; forces do nothing to them. Settings may change at any time and take effect at the next
// physics step or ray cast; velocities and forces set between steps are applied at the next step,
// in the order: settings, velocity set, then forces.
#pragma once

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace engine {

enum class ForceMode {
  Force = 0,          // newtons, over the step: dv = F / m x dt
  Acceleration = 1,   // m/s^2 over the step, whatever the mass: dv = a x dt
  Impulse = 2,        // newton-seconds, at once: dv = J / m
  VelocityChange = 3  // m/s, at once, whatever the mass
};

enum class CollisionDetectionMode {
  Discrete = 0,
  Continuous = 1,         // swept against everything: for fast small bodies
  ContinuousDynamic = 2,  // the same here
};

struct BodyProxy;

class Rigidbody final : public Component {
 public:
  float mass = 1.0f;          // kilograms
  float drag = 0.0f;          // 1/s, slows linear motion
  float angularDrag = 0.05f;  // 1/s, slows rotation
  bool useGravity = true;
  bool isKinematic = false;
  bool freezeRotation = false;  // no rotation from contacts and torques (the game may still turn it)
  CollisionDetectionMode collisionDetectionMode = CollisionDetectionMode::Discrete;

  ~Rigidbody() override;

  // Metres per second, world space; as of the last physics step or the last SetVelocity.
  Vec3 Velocity() const { return velocity_; }
  void SetVelocity(const Vec3& v);
  // Radians per second about world axes.
  Vec3 AngularVelocity() const { return angularVelocity_; }
  void SetAngularVelocity(const Vec3& w);
  void AddForce(const Vec3& force, ForceMode mode = ForceMode::Force);
  void AddTorque(const Vec3& torque, ForceMode mode = ForceMode::Force);

  Vec3 Position() const;
  Quat Rotation() const;
  // Teleports now (the transform moves at once); a kinematic body gets no velocity from it.
  void SetPosition(const Vec3& p);
  void SetRotation(const Quat& q);
  // Reaches the pose at the next physics step; a kinematic body moves there with the velocity that
  // takes, pushing what is in its way. The transform follows after the step.
  void MovePosition(const Vec3& p);
  void MoveRotation(const Quat& q);

  bool IsSleeping() const { return sleeping_; }
  void WakeUp();

  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class Physics;
  friend struct PhysicsImpl;

  BodyProxy* proxy_ = nullptr;
  Vec3 velocity_{0.0f};
  Vec3 angularVelocity_{0.0f};
  bool velocitySet_ = false;
  bool angularVelocitySet_ = false;
  // Waiting for the next step. Linear: as velocity changes (at once, and per second of the step).
  // Whatever sets one of these also sets wake_, teleported_, hasMove_ or hasMoveRotation_: a step
  // that finds none of those set has nothing waiting.
  Vec3 deltaVelocity_{0.0f};
  Vec3 deltaVelocityPerSecond_{0.0f};
  // Angular, as the modes came: impulses and torques go through the body's inertia at the step.
  Vec3 torqueImpulse_{0.0f};
  Vec3 torque_{0.0f};
  Vec3 deltaAngularVelocity_{0.0f};
  Vec3 deltaAngularVelocityPerSecond_{0.0f};
  bool hasMove_ = false;
  bool hasMoveRotation_ = false;
  bool teleported_ = false;  // SetPosition/SetRotation since the last sync: no kinematic velocity from it
  bool wake_ = false;
  bool sleeping_ = false;
  Vec3 movePosition_{0.0f};
  Quat moveRotation_{1.0f, 0.0f, 0.0f, 0.0f};
};

}  // namespace engine
