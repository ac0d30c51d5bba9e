// Joints: registration with the physics, which builds and keeps their constraints.
#include "engine/physics/joint.h"

#include "engine/core/fields.h"
#include "engine/core/world.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigidbody.h"

namespace engine {
namespace {

// Puts joints on the physics' list and takes them off again. Enabling builds no constraint yet: a
// later sync does so from the fields as they are then, once the bodies it needs are in the world.
const Registration<Joint> kJoint("Joint", [](auto& t) {
  t.Field("connectedBody", &Joint::connectedBody);
  t.Field("anchor", &Joint::anchor);
  t.Field("axis", &Joint::axis);
  t.Field("enableCollision", &Joint::enableCollision);
});

const Registration<HingeJoint> kHinge("HingeJoint", [](auto& t) {
  t.template Base<Joint>();
  t.Field("useLimits", &HingeJoint::useLimits);
  t.Field("minAngle", &HingeJoint::minAngle);
  t.Field("maxAngle", &HingeJoint::maxAngle);
});

const Registration<CharacterJoint> kCharacter("CharacterJoint", [](auto& t) {
  t.template Base<Joint>();
  t.Field("swingAxis", &CharacterJoint::swingAxis);
  t.Field("lowTwistLimit", &CharacterJoint::lowTwistLimit);
  t.Field("highTwistLimit", &CharacterJoint::highTwistLimit);
  t.Field("swing1Limit", &CharacterJoint::swing1Limit);
  t.Field("swing2Limit", &CharacterJoint::swing2Limit);
});

}  // namespace

Joint::~Joint() {
  // Null after OnDisable; otherwise Remove drops the Bullet constraint before the joint goes.
  if (proxy_) world().GetSystem<Physics>().Remove(*this);
}

void Joint::OnEnable() { world().GetSystem<Physics>().Add(*this); }

void Joint::OnDisable() {
  if (proxy_) world().GetSystem<Physics>().Remove(*this);
}

void Joint::Rebuild() {
  // Only marks the proxy dirty, so several calls before a sync cost one rebuild. An unregistered
  // joint needs no mark.
  if (proxy_) world().GetSystem<Physics>().Rebuild(*this);
}

}  // namespace engine
