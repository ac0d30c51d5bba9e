// Colliders: shapes on scene objects, in the object's own space (scaled by its scale) with a centre
// offset. A collider belongs to the nearest enabled rigid body at or above its object and moves with
// it; without one it is static geometry that follows its transform. An enabled collider takes part
// in contacts and ray casts; SetEnabled(false) (or an inactive object) takes it out at once.
//
// A trigger collider has no contacts: things pass through it, and it reports trigger-enter moments
// instead of collision-enter ones. Moments need a rigid body on at least one side (kinematic will
// do); collision moments need a dynamic body on at least one side.
//
// The shape fields are watched (engine/core/watched.h): assigning them reads and writes as the plain
// value, and moves the collider's shape version on, so the physics looks at a shape again only when
// one of its fields changed.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/watched.h"

namespace engine {

class Rigidbody;
struct ColliderProxy;

// What a collider's shape is, in its object's unscaled space (the physics scales it).
struct ShapeDesc {
  enum class Kind { Box, Sphere, Capsule, ConvexHull, TriangleMesh };
  Kind kind = Kind::Box;
  Vec3 center{0.0f};
  Vec3 size{1.0f};                                 // box: full extents
  float radius = 0.5f;                             // sphere, capsule
  float height = 2.0f;                             // capsule: end to end, caps included
  int axis = 1;                                    // capsule: 0 x, 1 y, 2 z
  const std::vector<Vec3>* points = nullptr;       // hull and mesh vertices
  const std::vector<uint32_t>* indices = nullptr;  // mesh triangles
  uint32_t version = 0;                            // changes when the points change
};

class Collider : public Component {
 protected:
  ChangeMark shapeMark_;  // before the fields that watch it

 public:
  Watched<bool> isTrigger{shapeMark_, false};
  Watched<Vec3> center{shapeMark_, Vec3(0.0f)};

  ~Collider() override;

  // Moves on whenever a watched shape field changes.
  uint32_t ShapeVersion() const { return shapeMark_.Version(); }

  // The body it moves with: the nearest enabled rigid body at or above its object, or null.
  Rigidbody* AttachedRigidbody() const;
  virtual ShapeDesc Describe() = 0;
  // True for a shape that hangs on more than the watched fields (a mesh collider's points or its
  // renderer's mesh): the physics describes it again at every step.
  virtual bool DescribedEachStep() const { return false; }

  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class Physics;
  friend struct PhysicsImpl;
  ColliderProxy* proxy_ = nullptr;
};

class BoxCollider final : public Collider {
 public:
  Watched<Vec3> size{shapeMark_, Vec3(1.0f)};
  ShapeDesc Describe() override;
};

class SphereCollider final : public Collider {
 public:
  Watched<float> radius{shapeMark_, 0.5f};
  ShapeDesc Describe() override;
};

class CapsuleCollider final : public Collider {
 public:
  Watched<float> radius{shapeMark_, 0.5f};
  Watched<float> height{shapeMark_, 2.0f};  // end to end; below 2 x radius it is a sphere
  Watched<int> direction{shapeMark_, 1};    // the axis it lies along: 0 x, 1 y, 2 z
  ShapeDesc Describe() override;
};

}  // namespace engine
