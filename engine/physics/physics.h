// The physics world: rigid bodies and colliders of the world's objects, stepped in the frame's fixed
// steps, with ray casts. Bullet does the work behind this interface.
//
// A fixed step, after every component's OnFixedUpdate:
//   1. bodies and colliders catch up with their objects: new, removed and changed ones, static and
//      kinematic ones moved to their transforms, dynamic ones teleported where the game moved them;
//   2. velocities set and forces added since the last step are applied, and the world steps;
//   3. dynamic bodies write their poses back to their transforms (kinematic ones that were moved
//      with MovePosition too);
//      joints hold bodies together in the same step (engine/physics/joint.h);
//   4. collision-enter and trigger-enter moments run on the enabled components of both objects
//      (each collider's object, and its body's object if that is another), for pairs of colliders
//      that touch now and did not touch at the end of the previous step.
// Layers: pairs on layers set to ignore each other never touch. Ray casts see colliders where their
// objects are when cast; other changes (sizes, triggers, layers, which body a collider belongs to)
// take effect at the next physics step, or at once with SyncTransforms.
#pragma once

#include <limits>
#include <memory>

#include "engine/core/handle.h"
#include "engine/core/layers.h"
#include "engine/core/math.h"
#include "engine/core/system.h"

namespace engine {

class Collider;
class GameObject;
class Joint;
class Rigidbody;
class Transform;

struct RaycastHit {
  Vec3 point{0.0f};
  Vec3 normal{0.0f, 1.0f, 0.0f};
  float distance = 0.0f;
  Handle<Collider> collider;
  Handle<Rigidbody> rigidbody;  // the body the collider moves with, if any

  GameObject* gameObject() const;
  Transform* transform() const;  // the body's, or the collider's when it has none
};

enum class TriggerQuery { Ignore, Collide };

inline constexpr float kInfinity = std::numeric_limits<float>::infinity();

struct PhysicsImpl;

class Physics final : public System {
 public:
  Physics();
  ~Physics() override;
  // The physics of World::Current().
  static Physics& Get();

  Vec3 Gravity() const;
  void SetGravity(const Vec3& g);

  // The nearest collider on a layer in `mask` along the ray, within maxDistance. A ray that starts
  // inside a collider does not hit that collider. Trigger colliders are skipped unless asked for.
  bool Raycast(const Vec3& origin, const Vec3& direction, RaycastHit& hit, float maxDistance = kInfinity,
               LayerMask mask = Layers::kEverything, TriggerQuery triggers = TriggerQuery::Ignore);
  bool Raycast(const Vec3& origin, const Vec3& direction, float maxDistance = kInfinity,
               LayerMask mask = Layers::kEverything, TriggerQuery triggers = TriggerQuery::Ignore);

  // Colliders on these two layers pass through each other (a layer may ignore itself).
  void IgnoreLayerCollision(int layerA, int layerB, bool ignore = true);
  bool GetIgnoreLayerCollision(int layerA, int layerB) const;

  // Brings everything up to date with the objects and components now (ray casts only follow moves).
  void SyncTransforms();

  // How many bodies and colliders take part now (for tests and the debug overlay).
  int BodyCount() const;
  int ColliderCount() const;

  void Attach(World& world) override;
  void FixedStep(World& world, float dt) override;

  // Components register themselves while enabled.
  void Add(Rigidbody& body);
  void Remove(Rigidbody& body);
  void Add(Collider& collider);
  void Remove(Collider& collider);
  void Add(Joint& joint);
  void Remove(Joint& joint);
  // A joint's settings changed: its constraint is made again at the next sync.
  void Rebuild(Joint& joint);
  // How many joints hold now (both bodies present; resting ones included).
  int JointCount() const;

 private:
  std::unique_ptr<PhysicsImpl> impl_;
};

}  // namespace engine
