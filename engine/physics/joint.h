// Joints: a rigid body held to another body (or to the world) at an anchor, with limits on how far
// it may turn there. A joint sits on an object with a Rigidbody and ties that body to
// `connectedBody`; without one it ties the body to the world where the anchor is when the joint
// starts. The anchor and axes are in the object's own space; the other side's anchor is taken from
// where the two bodies are when the joint starts (or whenever either body, or the joint's settings,
// change), so a joint holds the pose it was made in.
//
// While both bodies are kinematic the joint rests (the animation moves them); it works as soon as
// either is dynamic. The two bodies of a joint do not collide with each other unless
// `enableCollision` is set. Limits are in degrees.
#pragma once

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/math.h"

namespace engine {

class Rigidbody;
struct JointProxy;

class Joint : public Component {
 public:
  Handle<Rigidbody> connectedBody;  // null: held to the world
  Vec3 anchor{0.0f};                // own space
  Vec3 axis{1.0f, 0.0f, 0.0f};      // own space: the hinge's axis, the character joint's twist axis
  bool enableCollision = false;

  ~Joint() override;

  // Settings changed at run time take effect at the next physics step after this call.
  void Rebuild();

  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class Physics;
  friend struct PhysicsImpl;
  JointProxy* proxy_ = nullptr;
};

// Turns about one axis only, between two angles.
class HingeJoint final : public Joint {
 public:
  bool useLimits = true;
  float minAngle = -45.0f;
  float maxAngle = 45.0f;
};

// A ball joint for limbs: twists about `axis` between the twist limits and swings away from it up
// to the swing limits (about `swingAxis`, and about the axis normal to both).
class CharacterJoint final : public Joint {
 public:
  Vec3 swingAxis{0.0f, 0.0f, 1.0f};  // own space, at right angles to `axis`
  float lowTwistLimit = -20.0f;
  float highTwistLimit = 20.0f;
  float swing1Limit = 30.0f;  // about swingAxis
  float swing2Limit = 30.0f;  // about the third axis
};

}  // namespace engine
