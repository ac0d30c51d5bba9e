// A ragdoll: the bones of a character (paths under this object), each with a Rigidbody, usually a
// Collider and a Joint to its parent bone. At rest the bones are kinematic, without gravity and with
// their colliders off, so the animation moves them and they touch nothing; simulated, they are
// dynamic bodies with gravity and colliders on, held together by their joints. Resting again puts
// every bone back in the local pose it had when the ragdoll was bound.
//
// Turning the character's own body, collider and animation off and on is the owner's business.
#pragma once

#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/math.h"

namespace engine {

class Collider;
class GameObject;
class Rigidbody;
class Transform;

class Ragdoll final : public Component {
 public:
  std::vector<std::string> bones;  // paths under this object, the root bone (the pelvis) first

  // Finds the bones and keeps their local poses (bound on the first Rest or Simulate too). A bone
  // that is missing or has no Rigidbody is logged once and left out. Returns the bones found.
  int Bind();
  bool IsBound() const { return bound_; }
  int BoneCount() const { return int(bones_.size()); }
  // The bone's object, in the order of `bones` (missing ones left out); null out of range.
  Transform* Bone(int index) const;
  Rigidbody* BoneBody(int index) const;

  // Every bone kinematic, without gravity, colliders off and back in its bound pose.
  void Rest();
  // Every bone dynamic, with gravity, colliders on, moving at `velocity`.
  void Simulate(const Vec3& velocity);
  bool IsSimulated() const { return simulated_; }

 private:
  struct BoneState {
    Handle<GameObject> object;
    Handle<Rigidbody> body;
    Handle<Collider> collider;
    Vec3 localPosition{0.0f};
    Quat localRotation{1.0f, 0.0f, 0.0f, 0.0f};
  };
  std::vector<BoneState> bones_;
  bool bound_ = false;
  bool simulated_ = false;
};

}  // namespace engine
